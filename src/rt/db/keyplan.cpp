/*
 * Turns index key expressions of a few simple shapes into a list of byte operations, so that a key
 * can be built from a record without running the expression. KeyPlan::fromText cuts the text into
 * tokens, reads the terms between plus signs and notes offset, length and width for each; any
 * other shape answers null. append then applies these parts in order to a record. It adds the full
 * key width, or answers false with the output as it was when a number is not in plain form, and
 * the caller must evaluate the key itself.
 */
#include "rt/db/keyplan.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "rt/value/text.h"

namespace rt::db {

namespace {

// text is filled for Name and Num only. A usable list ends with End; a list that is just one Bad
// stands for a text that cannot be planned.
struct Tok {
  enum Kind { Name, Num, LParen, RParen, Comma, Plus, End, Bad } kind;
  std::string text;
};

std::vector<Tok> tokens(std::string_view s) {
  std::vector<Tok> out;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == ' ' || c == '\t') {
      ++i;
    } else if (std::isalpha(c) || c == '_') {
      size_t j = i;
      while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
      std::string t(s.substr(i, j - i));
      // Upper case makes function names match however they were typed; field names are looked up
      // in this form too.
      for (auto& ch : t) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      out.push_back({Tok::Name, t});
      i = j;
    } else if (std::isdigit(c)) {
      size_t j = i;
      while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
      // At most five digits, so that std::stoi in Parser::number cannot overflow.
      if (j - i > 5) return {{Tok::Bad, {}}};
      out.push_back({Tok::Num, std::string(s.substr(i, j - i))});
      i = j;
    } else {
      Tok::Kind k = c == '(' ? Tok::LParen : c == ')' ? Tok::RParen : c == ',' ? Tok::Comma : c == '+' ? Tok::Plus : Tok::Bad;
      // One unknown character, such as a quote or a minus, discards the whole text: the lone Bad
      // makes fromText answer null at its first term.
      if (k == Tok::Bad) return {{Tok::Bad, {}}};
      out.push_back({k, {}});
      ++i;
    }
  }
  out.push_back({Tok::End, {}});
  return out;
}

class Parser {
 public:
  // The layout is held by reference and must outlive the parser.
  Parser(std::vector<Tok> t, const Layout& l) : t_(std::move(t)), layout_(l) {}
  const Tok& peek() const { return t_[pos_]; }
  // Moves on only when the kind matches. After End has been taken the position is past the list,
  // so nothing may be read any more.
  bool take(Tok::Kind k) {
    if (t_[pos_].kind != k) return false;
    ++pos_;
    return true;
  }
  const FieldDesc* field() {
    if (peek().kind != Tok::Name) return nullptr;
    int i = layout_.find(peek().text);
    if (i < 0) return nullptr;
    ++pos_;
    return &layout_.at(i);
  }
  bool number(int& v) {
    if (peek().kind != Tok::Num) return false;
    v = std::stoi(peek().text);
    ++pos_;
    return true;
  }

 private:
  std::vector<Tok> t_;
  size_t pos_ = 0;
  const Layout& layout_;
};

// A text source: a text field, or Left/SubStr of one with fixed numbers. Answers offset and
// length within the record.
bool textSource(Parser& p, int& off, int& len) {
  if (p.peek().kind == Tok::Name && (p.peek().text == "LEFT" || p.peek().text == "SUBSTR")) {
    bool isLeft = p.peek().text == "LEFT";
    p.take(Tok::Name);
    if (!p.take(Tok::LParen)) return false;
    const FieldDesc* f = p.field();
    if (!f || f->type != 'C' || !p.take(Tok::Comma)) return false;
    int start = 1, count = 0;
    if (isLeft) {
      if (!p.number(count)) return false;
    } else {
      if (!p.number(start) || start < 1) return false;
      // SubStr without a count runs to the end of the field.
      count = f->len;
      if (p.take(Tok::Comma) && !p.number(count)) return false;
    }
    if (!p.take(Tok::RParen)) return false;
    // Cuts the piece to the field. For a field of length 10 at offset 21, start 8 and count 5 give
    // from 7, offset 28 and length 3; start 12 gives length 0.
    int from = std::min(start - 1, f->len);
    off = f->offset + from;
    len = std::max(0, std::min(count, f->len - from));
    return true;
  }
  const FieldDesc* f = p.field();
  if (!f || f->type != 'C') return false;
  off = f->offset;
  len = f->len;
  return true;
}

// Both tables are filled on first use, lower case at 0 and upper case at 1, so converting a
// character is one lookup.
const unsigned char* caseTable(bool upper) {
  static const auto tables = [] {
    std::array<std::array<unsigned char, 256>, 2> t{};
    for (int c = 0; c < 256; ++c) {
      t[0][static_cast<size_t>(c)] = cp850::lower(static_cast<unsigned char>(c));
      t[1][static_cast<size_t>(c)] = cp850::upper(static_cast<unsigned char>(c));
    }
    return t;
  }();
  return tables[upper ? 1 : 0].data();
}

// Whole numbers as the field holds them when a program wrote them: blanks, an optional minus,
// digits without leading zeros. Answers the digits and the sign; false for anything else.
bool plainWhole(const char* b, int len, std::string_view& digits, bool& negative) {
  int i = 0;
  while (i < len && b[i] == ' ') ++i;
  negative = i < len && b[i] == '-';
  if (negative) ++i;
  int start = i;
  while (i < len && b[i] >= '0' && b[i] <= '9') ++i;
  int n = i - start;
  // "  -42" passes with digits 42 and the sign set. "007", "-0", "4.0", trailing blanks and more
  // than 15 digits do not.
  if (i != len || n == 0 || n > 15 || (n > 1 && b[start] == '0') || (negative && n == 1 && b[start] == '0'))
    return false;
  digits = std::string_view(b + start, static_cast<size_t>(n));
  return true;
}

}  // namespace

std::unique_ptr<KeyPlan> KeyPlan::fromText(std::string_view keyText, const Layout& layout) {
  Parser p(tokens(keyText), layout);
  auto plan = std::make_unique<KeyPlan>();
  for (;;) {
    Part part{};
    const Tok& t = p.peek();
    if (t.kind != Tok::Name) return nullptr;
    const std::string fn = t.text;
    if (fn == "UPPER" || fn == "LOWER") {
      p.take(Tok::Name);
      if (!p.take(Tok::LParen) || !textSource(p, part.offset, part.len) || !p.take(Tok::RParen)) return nullptr;
      part.op = fn == "UPPER" ? Op::Upper : Op::Lower;
      part.width = part.len;
    } else if (fn == "DTOS") {
      p.take(Tok::Name);
      if (!p.take(Tok::LParen)) return nullptr;
      const FieldDesc* f = p.field();
      if (!f || f->type != 'D' || !p.take(Tok::RParen)) return nullptr;
      part = {Op::Date, f->offset, 8, 8};
    } else if (fn == "STR" || fn == "STRZERO") {
      p.take(Tok::Name);
      if (!p.take(Tok::LParen)) return nullptr;
      const FieldDesc* f = p.field();
      if (!f || f->type != 'N' || f->dec != 0) return nullptr;
      // Str without a width takes the field's own length; StrZero must state one. Decimals may be
      // given only as 0.
      int width = f->len, dec = 0;
      if (p.take(Tok::Comma)) {
        if (!p.number(width) || width < 1 || width > 64) return nullptr;
        if (p.take(Tok::Comma) && (!p.number(dec) || dec != 0)) return nullptr;
      } else if (fn == "STRZERO") {
        return nullptr;
      }
      if (!p.take(Tok::RParen)) return nullptr;
      part = {fn == "STR" ? Op::Str : Op::StrZero, f->offset, f->len, width};
    } else if (fn == "LEFT" || fn == "SUBSTR") {
      if (!textSource(p, part.offset, part.len)) return nullptr;
      part.op = Op::Copy;
      part.width = part.len;
    } else {
      // A bare field works for text and dates; a numeric one answers null and needs Str or StrZero
      // around it.
      const FieldDesc* f = p.field();
      if (!f) return nullptr;
      if (f->type == 'C') part = {Op::Copy, f->offset, f->len, f->len};
      else if (f->type == 'D') part = {Op::Date, f->offset, 8, 8};
      else return nullptr;
    }
    plan->parts_.push_back(part);
    plan->size_ += part.width;
    // A term must be followed by the end or a plus. A plus at the very end fails in the next
    // round, where a name is expected.
    if (p.take(Tok::End)) break;
    if (!p.take(Tok::Plus)) return nullptr;
  }
  return plan;
}

bool KeyPlan::append(const char* rec, std::string& out) const {
  // Remembered so that a failure in a later part can also remove what earlier parts added.
  const size_t start = out.size();
  for (const Part& p : parts_) {
    const char* b = rec + p.offset;
    switch (p.op) {
      case Op::Copy: out.append(b, static_cast<size_t>(p.len)); break;
      case Op::Upper:
      case Op::Lower: {
        const unsigned char* t = caseTable(p.op == Op::Upper);
        size_t at = out.size();
        out.resize(at + static_cast<size_t>(p.len));
        for (int i = 0; i < p.len; ++i) out[at + static_cast<size_t>(i)] = static_cast<char>(t[static_cast<unsigned char>(b[i])]);
        break;
      }
      case Op::Date:
        // Anything that is not a valid date becomes eight blanks, which keeps the key's width.
        if (dateFromKey(std::string_view(b, 8)).empty()) out.append(8, ' ');
        else out.append(b, 8);
        break;
      case Op::Str:
      case Op::StrZero: {
        std::string_view digits;
        bool neg = false;
        // A blank number counts as zero: Str with width 5 gives four blanks and a 0.
        bool blank = std::all_of(b, b + p.len, [](char c) { return c == ' '; });
        if (blank) {
          digits = "0";
        } else if (!plainWhole(b, p.len, digits, neg)) {
          out.resize(start);
          return false;
        }
        size_t used = digits.size() + (neg ? 1 : 0);
        if (used > static_cast<size_t>(p.width)) {  // stars: left to the evaluator
          out.resize(start);
          return false;
        }
        // For -42 and width 6, used is 3 and pad is 3: Str gives "   -42", StrZero "-00042", with
        // the sign before the zeros.
        size_t pad = static_cast<size_t>(p.width) - used;
        if (p.op == Op::Str) {
          out.append(pad, ' ');
          if (neg) out += '-';
        } else {
          if (neg) out += '-';
          out.append(pad, '0');
        }
        out.append(digits);
        break;
      }
    }
  }
  return true;
}

}  // namespace rt::db
