#include "insurance/verwandt.h"

#include <string>

#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/value/functions.h"

namespace sv::insurance {

using rt::Args;
using rt::Text;
using rt::Value;

namespace {

// One row of the word table: the word it finds in the relationship word, the salutation it wants
// (nullptr: any), and cDDD0 .. cDDD6.
struct Wording {
  const char* word;
  const char* anrede;
  const char* parts[7];
};

// Tried from the top, the first match decides: the order settles the overlaps (ENKELIN before
// ENKEL, SCHWÄGERIN before SCHWAGER, FRAU and MANN before all).
const Wording kWordings[] = {
    {"FRAU", nullptr, {"Ehemann", "sein", "er", "ihr", "Ihr", "es", "es"}},
    {"MANN", nullptr, {"Ehefrau", "ihr", "es", "es", "Ihre", "r", ""}},
    {"MUTTER", "HERR", {"Sohn", "seine", "r", "", "ihr", "es", "es"}},
    {"MUTTER", "FRAU", {"Tochter", "ihre", "r", "", "ihre", "r", ""}},
    {"MUTTER", "KIND", {"Kind", "seine", "r", "", "ihr", "es", "es"}},
    {"VATER", "HERR", {"Sohn", "sein", "es", "s", "sein", "es", "es"}},
    {"VATER", "FRAU", {"Tochter", "ihr", "es", "s", "seine", "r", ""}},
    {"VATER", "KIND", {"Kind", "sein", "es", "s", "sein", "es", "es"}},
    {"TOCHTER", "HERR", {"Vater", "seine", "r", "", "ihr", "es", "s"}},
    {"TOCHTER", "FRAU", {"Mutter", "ihre", "r", "", "ihre", "r", ""}},
    {"SOHN", "HERR", {"Vater", "sein", "es", "es", "sein", "es", "s"}},
    {"SOHN", "FRAU", {"Mutter", "ihr", "es", "es", "seine", "r", ""}},
    {"SCHWESTER", "HERR", {"Bruder", "seine", "r", "", "ihr", "es", "s"}},
    {"SCHWESTER", "FRAU", {"Schwester", "ihre", "r", "", "ihre", "r", ""}},
    {"BRUDER", "HERR", {"Bruder", "sein", "es", "s", "sein", "es", "s"}},
    {"BRUDER", "FRAU", {"Schwester", "ihr", "es", "s", "seine", "r", ""}},
    {"ENKELIN", "HERR", {"Großvater", "seine", "r", "", "ihr", "es", "s"}},
    {"ENKELIN", "FRAU", {"Großmutter", "ihre", "r", "", "ihre", "r", ""}},
    {"ENKEL", "HERR", {"Großvater", "sein", "es", "s", "sein", "es", "s"}},
    {"ENKEL", "FRAU", {"Großmutter", "ihr", "es", "s", "sein", "er", ""}},
    {"NICHTE", "HERR", {"Onkel", "seine", "r", "", "ihr", "es", "s"}},
    {"NICHTE", "FRAU", {"Tante", "ihre", "r", "", "ihre", "r", ""}},
    {"NEFFE", "HERR", {"Onkel", "sein", "es", "n", "sein", "es", "s"}},
    {"NEFFE", "FRAU", {"Tante", "ihr", "es", "n", "sein", "er", ""}},
    {"TANTE", "HERR", {"Neffe", "seine", "r", "", "ihr", "es", "n"}},
    {"TANTE", "FRAU", {"Nichte", "ihre", "r", "", "ihre", "r", ""}},
    {"ONKEL", "HERR", {"Neffe", "sein", "es", "s", "sein", "es", "n"}},
    {"ONKEL", "FRAU", {"Nichte", "ihr", "es", "s", "seine", "r", ""}},
    {"SCHWÄGERIN", "HERR", {"Schwager", "seine", "r", "", "ihr", "es", "s"}},
    {"SCHWÄGERIN", "FRAU", {"Schwägerin", "ihre", "r", "", "ihre", "r", ""}},
    {"SCHWAGER", "HERR", {"Schwager", "sein", "es", "s", "sein", "es", "s"}},
    {"SCHWAGER", "FRAU", {"Schwägerin", "ihr", "es", "s", "seine", "r", ""}},
};
const Wording kNoMatch{"", nullptr, {"Verstorbenen", "", "", "", "", "", ""}};

// The relationship word upper-cased, in the stored code page.
std::string upperWord(const Value& v) { return v.isText() ? rt::upper(v.text()).bytes() : std::string(); }

bool contains(const std::string& hay, const char* word) {
  return hay.find(Text::fromUtf8(word).bytes()) != std::string::npos;
}

// The deceased's salutation of the current case, whatever area is selected.
std::string anrede() {
  rt::db::WorkArea* best = rt::db::areas().find(1);
  if (!best || !best->used() || best->eof()) return {};
  const int pos = best->fieldPos("anrede");
  if (pos <= 0) return {};
  const Value v = best->fieldGet(pos);
  return v.isText() ? rt::upper(v.text()).bytes() : std::string();
}

void setPublic(const char* name, const Value& v) {
  if (!rt::lang::variableExists(name)) rt::lang::declarePublic(name);
  rt::lang::setVariable(name, v);
}

}  // namespace

Text Verwum(const Value& cVerwandt) {
  const std::string word = upperWord(cVerwandt);
  const std::string salutation = anrede();
  const Wording* hit = &kNoMatch;
  for (const Wording& w : kWordings) {
    if (!contains(word, w.word)) continue;
    if (w.anrede && !salutation.starts_with(w.anrede)) continue;
    hit = &w;
    break;
  }
  static const char* const names[] = {"cDDD0", "cDDD1", "cDDD2", "cDDD3", "cDDD4", "cDDD5", "cDDD6"};
  for (int i = 0; i < 7; ++i) setPublic(names[i], Value(Text::fromUtf8(hit->parts[i])));
  return Text::fromUtf8(hit->parts[0]);
}

DerDesResult DerDes(const Value& cVerwandt) {
  const std::string word = upperWord(cVerwandt);
  const Text trimmed = cVerwandt.isText() ? rt::rTrim(cVerwandt.text()) : Text();
  // Female words take "der", the others "des" and their genitive ending.
  struct Role {
    const char* word;
    bool female;
    const char* ending;
  };
  static const Role roles[] = {{"VATER", false, "s"},  {"TOCHTER", true, ""}, {"SOHN", false, "es"},
                               {"ENKELIN", true, ""},  {"ENKEL", false, "s"}, {"NICHTE", true, ""},
                               {"NEFFE", false, "n"},  {"TANTE", true, ""},   {"ONKEL", false, "s"}};
  const auto genitive = [&](bool female, const char* ending) {
    return female ? Text("der ") + trimmed : Text("des ") + trimmed + Text(ending);
  };
  // The deceased's word in the genitive: Verwum's word with the ending it leaves in cDDD6
  // ("Vaters", "Mutter", "Neffen"); a plain "es" gave "Vateres".
  const auto deceased = [&] {
    const Text w = Verwum(cVerwandt);
    const Value ending = rt::lang::variableOrNil("cDDD6");
    return ending.isText() ? w + rt::rTrim(ending.text()) : w;
  };
  if (contains(word, "FRAU")) return {genitive(true, ""), deceased(), Text("Ihres")};
  if (contains(word, "MANN")) return {genitive(false, "es"), deceased(), Text("Ihrer")};
  // A mother is the client's "der Mutter" only when the deceased was her son.
  if (contains(word, "MUTTER") && contains(upperWord(Value(Verwum(cVerwandt))), "SOHN"))
    return {genitive(true, ""), deceased(), Text("Ihres")};
  for (const Role& r : roles)
    if (contains(word, r.word)) return {genitive(r.female, r.ending), deceased(), Text("Ihres")};
  return {Text("von:"), Text("Verstorbenen"), Text("Ihr.")};
}

void registerVerwandt() {
  rt::lang::registerFunction("Verwum", [](Args& a) { return Value(Verwum(a[0])); });
  rt::lang::registerFunction("DerDes", [](Args& a) {
    const DerDesResult r = DerDes(a[0]);
    a.assign(1, Value(r.verwandt2));
    a.assign(2, Value(r.ihr));
    return Value(r.role);
  });
}

}  // namespace sv::insurance
