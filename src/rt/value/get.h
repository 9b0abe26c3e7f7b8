#pragma once
// The runtime's picture-mask get engine: edits one value (text, number, date or logical) as a
// buffer formatted under a picture. Template positions take only their kind of character, literals
// are skipped by the cursor, numbers are re-aligned at their decimal position, dates are checked.
// The engine never draws; an entry control shows its buffer.
//
// Picture: an optional function part "@<letters>" ended by a blank, then the template.
//   Function letters: ! upper case, K clear the value on the first typed character, R template
//   literals are shown but not part of a text value, Z zero shown blank, L leading zeros,
//   B numbers left-aligned, A letters only, D date in the date format, E and S<n> accepted.
//   Template: 9 digit, # digit, blank or sign, A letter, N letter or digit, X any, ! any in upper
//   case, L logical (T F Y N), Y yes/no; in a number also $ and * (digit positions), "." the
//   decimal position and "," thousands, shown with the national decimal and thousands signs; in a
//   date D M Y digit positions of day, month and year ("DD.MM.YYYY"). Everything else is literal.
//
// Positions are 1-based, as the runtime counts. The buffer exists only while the engine has the
// focus (setFocus .. killFocus).
#include <optional>
#include <string>
#include <vector>

#include "rt/value/value.h"

namespace rt {

class Get {
 public:
  // block: called without an argument it returns the value, with one it stores it.
  Get(BlockPtr block, Text name = {}, Text picture = {}, Value postBlock = {}, Value preBlock = {});

  // --- state ---
  const std::optional<Text>& buffer() const { return buffer_; }
  // The entry control may hand back its text: it is fitted to the mask (cut or padded with blanks).
  // An empty optional drops the buffer.
  void setBuffer(std::optional<Text> b);
  int pos() const { return pos_; }
  void setPos(int p) {
    if (p != pos_) crossed_ = false;
    pos_ = p;
  }
  // 'C', 'N', 'D', 'L', or 'U' for any other value.
  char type() const { return type_; }
  const Text& picture() const { return picture_; }
  // A new picture takes effect at the next setFocus, reset or updateBuffer.
  void setPicture(Text p) { picture_ = std::move(p); }
  const Text& name() const { return name_; }
  bool hasFocus() const { return hasFocus_; }
  bool changed() const { return changed_; }
  void setChanged(bool c) { changed_ = c; }
  bool clear() const { return clear_; }
  void setClear(bool c) { clear_ = c; }
  bool typeOut() const { return typeOut_; }
  // The last typed character was refused: the picture does not take it there, a digit past a
  // number's whole places (the entry then shows the value it had again), or a key that leaves the
  // typed number without a German reading (docs/getfield.md).
  bool rejected() const { return rejected_; }
  // The last typed key was refused because the number typed would not fit the field (a digit past
  // its whole places, a group of thousands too many): the entry shows the value it had again.
  bool tooWide() const { return tooWide_; }
  // Since the last number typed was refused as too wide, nothing new was typed.
  bool wideRefused() const { return wideRun_; }
  // The refused typing is over: the next key starts a new number.
  void forgetWideRun() {
    wideRun_ = false;
    endRun();
    clear_ = type_ == 'N';
  }
  // The largest number the entry's field holds, as the entry shows it ("999.999,99").
  Text widest() const;
  const Value& postBlock() const { return postBlock_; }
  const Value& preBlock() const { return preBlock_; }
  const BlockPtr& block() const { return block_; }

  Value varGet() const;
  void varPut(const Value& v);

  // --- editing state ---
  void setFocus();   // builds the buffer from the value, cursor to the first editable position
  void killFocus();  // drops the buffer
  void reset();      // buffer from the value again, cursor to the start
  void updateBuffer();
  void assign();     // the buffer's value through the block (only while focused)
  // The value the buffer stands for (a bad date is the empty date).
  Value unTransform() const;

  // --- cursor ---
  void home();
  void end();  // onto the last non-blank character
  void left();
  void right();
  void toDecPos();  // numbers: re-aligned, cursor to the first decimal (or the last digit)

  // --- typing and deleting ---
  void insert(unsigned char c);
  void overstrike(unsigned char c);
  void backSpace();
  void del();
  void delWordLeft();
  void delWordRight();
  void delEnd();
  void condClear();

  bool badDate() const;
  // Digits typed after a thousands sign that never made a group of three ("1.5" in a whole
  // number): the buffer shows only the digits before it. The text as typed, and the entry shown
  // with the value it had again.
  bool openGroup() const;
  Text openGroupText() const;
  // Keys typed into a number that leave no German number ("1,200.50", a date, "12,50,5"): the
  // buffer shows only the part before the refused key. The keys as typed.
  bool notANumber() const { return type_ == 'N' && buffer_ && run_ && runBroken_; }
  Text runText() const { return Text::fromBytes(runTyped_); }
  // The field's bound a too wide number passed, in German form: "höchstens 999.999,99" or, for a
  // negative one, "mindestens -9.999,99".
  Text bound(bool negative) const;
  bool runNegative() const { return runNeg_; }
  void dropTyping();

  // The picture's formatting of a value (what setFocus puts in the buffer).
  Text format(const Value& v) const;

 private:
  enum class Slot : unsigned char {
    Literal, Digit, DigitSign, Alpha, AlNum, Any, Upper, Logical, YesNo, Decimal, Thousands
  };
  struct Pos {
    Slot kind;
    unsigned char ch;   // template or literal character
    char part = 0;      // dates: 'D', 'M' or 'Y'
    int group = 0;      // editing shifts characters only inside one group
  };
  struct Functions {
    bool upper = false, clearOnFocus = false, noLiterals = false, blankZero = false,
         leadZeros = false, leftAlign = false, lettersOnly = false, dateFormat = false;
  };
  struct Mask {
    std::vector<Pos> pos;
    Functions fn;
    char type = 'U';
    int decimal = -1;  // 0-based index of the decimal position, -1 none
    int decimals = 0;  // digit positions after it
  };

  Mask buildMask(const Value& v) const;
  static Text formatWith(const Mask& m, const Value& v);
  Text shown(const Mask& m, const Value& v) const;
  Value valueOf(const Mask& m, const std::string& buf) const;
  void load(const Value& v);  // mask and buffer from v
  std::string& buf() { return buffer_->bytes(); }
  int size() const { return static_cast<int>(mask_.pos.size()); }
  bool editable(int p) const;  // 1-based
  int firstEditable() const;
  int lastEditable() const;
  int nextEditable(int p) const;
  int prevEditable(int p) const;
  std::vector<int> groupFrom(int p) const;  // editable positions of p's group from p on
  std::optional<unsigned char> accept(int p, unsigned char c) const;
  void blank();
  void deleteAt(int p);
  void put(unsigned char c, bool insertMode);
  void putChar(unsigned char c, bool insertMode);
  void putChecked(unsigned char c, bool insertMode);
  void typeNumber(unsigned char c, bool insertMode);
  void alignAtDecimal();
  bool typedNegative() const;
  bool signBeforeDigits();
  void dateSeparator();
  bool showWhole(double whole, bool negative);
  void voidRun();
  void endRun() { run_ = void_ = false; }

  BlockPtr block_;
  Text name_, picture_;
  Value postBlock_, preBlock_;
  Value original_;
  std::optional<Text> buffer_;
  Mask mask_;
  int pos_ = 0;
  char type_ = 'U';
  bool hasFocus_ = false, changed_ = false, clear_ = false, typeOut_ = false, rejected_ = false;
  bool tooWide_ = false;
  bool wideRun_ = false;
  bool crossed_ = false;  // the last typed digit filled the whole places
  // The characters typed into a number since it was cleared, read as one German number: a "."
  // followed by a third digit or by the decimal sign was a thousands separator.
  bool run_ = false;
  bool void_ = false;       // a key was refused: the rest of the typing is refused too
  char runSep_ = 0;         // the last separator typed: 0, the decimal sign or the thousands sign
  std::string runAfter_;    // digits typed since that separator
  bool runWhole_ = false;   // a whole digit came before the first separator
  bool runJoined_ = false;  // the digits after the thousands sign are whole places now
  double runBase_ = 0;      // the whole value when the thousands sign was typed
  bool runNeg_ = false;
  bool runBroken_ = false;  // a key of the run could not be read as part of a German number
  std::string runTyped_;    // the keys of the run as typed
};

}  // namespace rt
