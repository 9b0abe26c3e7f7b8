#include "insurance/brief.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "insurance/insurance.h"
#include "printing/lineprint.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/sys/files.h"
#include "rt/sys/paths.h"
#include "rt/sys/process.h"
#include "rt/sys/settings.h"
#include "rt/sys/textdevice.h"
#include "rt/ui/filedialogs.h"
#include "rt/value/functions.h"
#include "startup/modalfen.h"
#include "startup/textprog.h"

namespace sv::insurance {

using rt::Args;
using rt::Text;
using rt::Value;
using rt::sys::Setting;
namespace db = rt::db;
namespace fs = std::filesystem;

namespace {

// A field of a settings table as stored, nullopt without the table or the field. file: a path, or
// a bare name for the data directory's table.
std::optional<Text> settingsField(const std::string& file, const char* field) {
  if (file.find('/') != std::string::npos) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return std::nullopt;
  } else if (!rt::sys::fileExists(Text::fromUtf8(file + ".dbf"))) {
    return std::nullopt;
  }
  const int before = db::areas().selected();
  std::optional<Text> value;
  // A free area of its own: the data directory's mwstdat may be open under its usual alias.
  if (db::useArea(true, "", file, "mwstinst", true, true)) {
    db::WorkArea& wa = db::areas().current();
    wa.goTop();
    const int pos = wa.fieldPos(field);
    if (pos > 0 && !wa.eof() && wa.fieldGet(pos).isText()) value = wa.fieldGet(pos).text();
    wa.close();
  }
  db::areas().select(before);
  return value;
}

// d1..d5 of f12 in the installation's settings table; 0 for a missing table, field or digit.
std::array<int, 5> letterLayout() {
  std::array<int, 5> d{};
  const std::string f12 =
      settingsField((rt::sys::startDirectory() / "mwstdat.dbf").string(), "f12").value_or(Text()).bytes();
  for (std::size_t i = 0; i < d.size() && i < f12.size(); ++i)
    if (f12[i] >= '0' && f12[i] <= '9') d[i] = f12[i] - '0';
  return d;
}

// A field of the case (work area 1) as stored, "" without one.
Text caseField(const char* name) {
  db::WorkArea& best = db::areas().area(1);
  const int pos = best.used() ? best.fieldPos(name) : 0;
  const Value v = pos > 0 && !best.eof() ? best.fieldGet(pos) : Value();
  return v.isText() ? v.text() : Text();
}

// To the client: the first address line begins with her salutation as a word ("Frau Erika ...",
// "Herrn Max ..."), not with the field's padding blanks, and not merely with its letters
// ("Frauenhilfe"); an empty salutation names nobody.
bool addressedAs(const Text& name1, const Text& salutation) {
  const std::string& n = name1.bytes();
  const std::string& s = salutation.bytes();
  if (s.empty() || !n.starts_with(s)) return false;
  std::size_t end = s.size();
  if (end < n.size() && n[end] == 'n') ++end;
  return end >= n.size() || !rt::cp850::isAlpha(static_cast<unsigned char>(n[end]));
}

// Stored text (code page 850) as the letter's UTF-8.
std::string utf8(const Text& t) { return t.toUtf8(); }
std::string utf8(const Value& v) { return v.isText() ? v.text().toUtf8() : std::string(); }
std::string trimmedCase(const char* name) { return utf8(rt::rTrim(caseField(name))); }

std::string twoDigits(int n) { return std::string(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10); }

std::string todayText() {
  const rt::Date d = rt::today();
  return twoDigits(rt::day(d)) + "." + twoDigits(rt::month(d)) + "." + std::to_string(rt::year(d));
}

// Strict UTF-8: every sequence complete, no overlong form, no surrogate, nothing past U+10FFFF.
bool validUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    char32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
      const unsigned char t = static_cast<unsigned char>(s[i + k]);
      if ((t >> 6) != 2) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

// Text blocks of an existing installation were typed in the Windows text program: its code page
// (1252) becomes UTF-8, so the letter is one encoding throughout.
std::string windowsToUtf8(std::string_view s) {
  static constexpr char16_t k80[32] = {0x20AC, 0x81,   0x201A, 0x192,  0x201E, 0x2026, 0x2020, 0x2021,
                                       0x2C6,  0x2030, 0x160,  0x2039, 0x152,  0x8D,   0x17D,  0x8F,
                                       0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x2DC,  0x2122, 0x161,  0x203A, 0x153,  0x9D,   0x17E,  0x178};
  std::string out;
  for (const char ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    const char32_t cp = c >= 0x80 && c < 0xA0 ? k80[c - 0x80] : c;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// The user's text block, as UTF-8: "" when none was picked or it cannot be read.
std::string pickTextBlock(const Value& oDlg1) {
  rt::ui::FileRequest r;
  r.title = Text::fromUtf8("Wählen Sie einen Textblock (oder ESC für keinen)");
  const Value cDatver = rt::lang::variableOrNil("cDatver");
  std::error_code ec;
  try {
    r.directory = rt::sys::resolvePath((cDatver.isText() ? cDatver.text() : Text()) + Text("Textbausteine"),
                                       rt::sys::Base::Start, "AdressBrief")
                      .string();
  } catch (const rt::Error&) {
  }
  r.filters = {{Text("Textbausteine"), Text("*.txt")}};
  r.defaultName = Text("*.txt");
  r.owner = oDlg1.as<rt::ui::Window>();
  const auto chosen = rt::ui::dialogService().chooseFile(r);
  if (!chosen) return {};
  // The user's own choice: read here, never handed to a program text.
  std::ifstream in(*chosen, std::ios::binary);
  const std::string block(std::istreambuf_iterator<char>(in), {});
  return validUtf8(block) ? block : windowsToUtf8(block);
}

// A new file for the letter, named after the order and the insurer's key of the selected area
// ("briefe/Brief-123-ALL.txt", then "-2", "-3"), created exclusively: a letter a text program may
// still be reading is never replaced, and two workstations never write into one file.
fs::path newLetterFile() {
  const fs::path dir = rt::sys::startDirectory() / "briefe";
  std::error_code ec;
  fs::create_directories(dir, ec);
  db::WorkArea& best = db::areas().area(1);
  const int nr = best.used() ? best.fieldPos("auftrnr") : 0;
  std::string name = "Brief-" + rt::allTrim(rt::str(nr > 0 ? best.fieldGet(nr).num() : 0.0, 10, 0)).toUtf8();
  db::WorkArea& shown = db::areas().current();
  const int kz = shown.used() ? shown.fieldPos("verskz") : 0;
  std::string key;
  if (kz > 0 && !shown.eof() && shown.fieldGet(kz).isText())
    for (const char c : rt::allTrim(shown.fieldGet(kz).text()).toUtf8())
      key += std::isalnum(static_cast<unsigned char>(c)) || c == '-' ? c : '_';
  if (!key.empty()) name += "-" + key;
  for (int n = 1;; ++n) {
    const fs::path f = dir / (name + (n > 1 ? "-" + std::to_string(n) : std::string()) + ".txt");
    const int fd = ::open(f.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return f;
    }
    if (errno != EEXIST || n > 100000)
      throw rt::Error(rt::ErrorCode::Create, "The letter file could not be created", "AdressBrief", {}, f.string());
  }
}

// The text device into the letter file while it lives; the screen again afterwards, also after
// an error.
class LetterFile {
 public:
  explicit LetterFile(const fs::path& file) {
    rt::sys::set(Setting::Margin, Value(0));
    rt::sys::set(Setting::Device, Value(Text("PRINTER")));
    rt::sys::set(Setting::PrintFile, Value(Text::fromUtf8(file.string())));
    rt::sys::setPrc(0, 0);
    rt::lang::setVariable("cLPTSCR", Value(Text("S")));
  }
  ~LetterFile() {
    try {
      rt::sys::set(Setting::PrintFile, Value(Text()));
      rt::sys::set(Setting::Device, Value(Text("SCREEN")));
      rt::lang::setVariable("cLPTSCR", Value(Text("S")));
    } catch (...) {
    }
  }
  LetterFile(const LetterFile&) = delete;
  LetterFile& operator=(const LetterFile&) = delete;
  // The UTF-8 bytes at row and column, as they are.
  static void say(int row, int col, const std::string& bytes) {
    sv::printing::Sage(Value(row), Value(col), Value(Text::fromBytes(bytes)));
  }
};

}  // namespace

std::vector<std::string> wrapUtf8(const std::string& s, std::size_t width) {
  constexpr std::size_t kTab = 4;
  if (width < 1) width = 1;
  std::vector<std::string> lines;
  const auto charLength = [&](std::size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    return std::min(n, s.size() - i);
  };
  std::size_t i = 0;
  while (i < s.size()) {
    std::string line;
    std::size_t len = 0;                        // characters on the line
    std::size_t blankBytes = std::string::npos; // the line's bytes up to and with its last blank
    std::size_t blankFrom = 0;                  // where the text goes on after that blank
    while (i < s.size()) {
      const char c = s[i];
      if (c == '\n') {
        ++i;
        break;
      }
      if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
        i += 2;
        break;
      }
      const bool blank = c == ' ' || c == '\t';
      const std::size_t piece = c == '\t' ? kTab - len % kTab : 1;
      if (len + piece > width) {
        if (blank) {
          ++i;  // a blank at the edge belongs to this line
        } else if (blankBytes != std::string::npos) {
          i = blankFrom;
          line.resize(blankBytes);
        }
        break;
      }
      const std::size_t n = charLength(i);
      if (c == '\t') line.append(piece, ' ');
      else line.append(s, i, n);
      len += piece;
      i += n;
      if (blank) {
        blankBytes = line.size();
        blankFrom = i;
      }
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

bool AdressBrief(const Value& oDlg1, const Value& name1, const Value& name2, const Value& strasse,
                 const Value& plz_ort) {
  // The letter is about the case: without one there is nothing to write.
  if (!caseOrTone()) return false;
  const std::array<int, 5> d = letterLayout();
  const std::string block = pickTextBlock(oDlg1);
  const fs::path file = newLetterFile();
  {
    LetterFile letter(file);
    const int R = 5 + d[0];
    letter.say(R, 0, utf8(name1));
    letter.say(R + 1, 0, utf8(name2));
    letter.say(R + 2, 0, utf8(strasse));
    letter.say(R + 4, 0, utf8(plz_ort));
    letter.say(R + 9, 0, std::string(static_cast<std::size_t>(5 + d[1]), '\t') + todayText());
    letter.say(R + 10, 0, "Betr. Sterbefall: ");
    letter.say(R + 10, 20,
               std::string(static_cast<std::size_t>(d[2]), '\t') + trimmedCase("anrede") + " " + trimmedCase("vorname") +
                   " " + trimmedCase("name"));
    const Text anr = caseField("ansp_anr");
    const bool toClient = name1.isText() && addressedAs(name1.text(), rt::rTrim(anr));
    int row;
    if (!toClient) {
      letter.say(R + 11, 0, "Auftraggeber:");
      letter.say(R + 11, 20,
                 std::string(static_cast<std::size_t>(d[3]), '\t') + utf8(rt::rTrim(anr)) + " " +
                     trimmedCase("ansp_vname") + " " + trimmedCase("ansp_name"));
      letter.say(R + 12, 0, std::string(static_cast<std::size_t>(d[4]), '\t') + trimmedCase("ansp_str") + ", " +
                                trimmedCase("ansp_ort"));
      letter.say(R + 14, 0, "Sehr geehrte Damen und Herren,\r\r");
      row = R + 17;
    } else {
      const std::string greeting = anr.bytes().starts_with("Herr") ? "r " : " ";
      letter.say(R + 13, 0, "Sehr geehrte" + greeting + utf8(rt::rTrim(anr)) + " " + trimmedCase("ansp_name") + ",\r\r");
      row = R + 16;
    }
    if (!block.empty()) {
      const std::size_t count = wrapUtf8(block, 60).size();
      const std::vector<std::string> lines = wrapUtf8(block, 65);
      for (std::size_t n = 0; n < count; ++n) {
        std::string line = n < lines.size() ? lines[n] : std::string();
        while (!line.empty() && line.back() == ' ') line.pop_back();
        letter.say(row++, 0, line);
      }
    }
  }

  // Only the program the user chose in the settings dialog, and never an interpreter, which would
  // run the letter's lines as commands.
  const Text program = rt::allTrim(sv::startup::chosenTextProgram());
  const auto executable = rt::sys::findProgram(program.toUtf8());
  // Judged again: what program texts can reach may have changed since the choice.
  const bool usable = executable && rt::sys::judgeProgram(program.toUtf8()) == rt::sys::ProgramJudgement::Usable;
  // It starts in a directory of its own, so nothing a program text wrote is its input.
  const auto directory = usable ? rt::sys::chosenProgramDirectory() : std::nullopt;
  const bool refused = !usable || !directory;
  const rt::sys::ProgramResult started =
      refused ? rt::sys::ProgramResult{}
              : rt::sys::runProgram(executable->string(), {fs::absolute(file).string()}, false, *directory);
  if (!started.started)
    sv::startup::ModalFen(Value(Text("Das Textprogramm ; ") + program + Text(" ; kann nicht gestartet werden! ; Der Brief steht in ; ") +
                                Text::fromUtf8(file.string())),
                          Value(), oDlg1);
  return true;
}

void registerBrief() {
  rt::lang::registerFunction("AdressBrief", [](Args& a) { return Value(AdressBrief(a[0], a[1], a[2], a[3], a[4])); });
}

}  // namespace sv::insurance
