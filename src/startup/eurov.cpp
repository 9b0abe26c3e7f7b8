// EUROV: every configuration variable with its default, filled from the settings record.
#include <cmath>

#include "rt/lang/lang.h"
#include "rt/sys/program.h"
#include "rt/sys/settings.h"
#include "rt/ui/events.h"
#include "rt/value/functions.h"
#include "rt/ui/boxes.h"
#include "startup/access.h"
#include "startup/ombra_mainx.h"
#include "startup/startup.h"
#include "dialogs/scale.h"

namespace sv::startup {

namespace {

using rt::Value;
using rt::lang::declarePublic;

void pub(const char* name) { declarePublic(name); }
void pub(const char* name, Value v) { declarePublic(name, std::move(v)); }

// Any answer of the desktop other than an array of at least two numbers also ends in 1.0, so
// callers can take num() of the result without a check.
Value scale() {
  // The GUI runtime knows the desktop; without it (tools, text tests) the reference size counts.
  if (rt::lang::functionExists("AppDesktop")) {
    const Value size = rt::lang::evaluate("AppDesktop():currentSize()");
    if (size.isArray() && size.arr().size() >= 2 && size.arr()[0].isNumber() && size.arr()[1].isNumber())
      return Value(sv::dialogs::designScale(size.arr()[0].num(), size.arr()[1].num()));
  }
  return Value(1.0);
}

Value array(std::initializer_list<Value> items) { return Value::array(rt::Array(items)); }

// Currency field-name pairs in declaration order: variable, DM-primary field, its twin.
struct Pair {
  const char* var;
  const char* dm;
  const char* twin;
};
// The texts are field names, not amounts. With DM primary, vb_g becomes "vbetrag" and vb_gh
// "vbetrageu"; otherwise the two are swapped. declareAll declares both variables from this table,
// so a new row needs no further declaration.
constexpr Pair kPairs[] = {
    {"vb_g", "vbetrag", "vbetrageu"},     {"b_g", "betrag", "betrageu"},
    {"b_b_g", "bez_betrag", "bez_betreu"}, {"p_b_g", "pol_betrag", "pol_betreu"},
    {"p_s", "preis", "preiseu"},          {"e_p_s", "ek_preis", "ek_preiseu"},
    {"v_p_s", "vk_preis", "vk_preiseu"},  {"e_p", "ekp", "ekpeu"},
    {"v_p", "vk_pr", "vk_preu"},          {"u_z", "umsatz", "umsatzeu"},
    {"e_n", "einn", "einneu"},            {"a_g", "ausg", "ausgeu"},
    {"v_s_m", "verssum", "verssumeu"},    {"p_m", "provdm", "provdmeu"},
};
// Unlike kPairs, the r_b_ variables are declared by literal lists in declareAll; a row with a new
// variable needs its name and its "h" twin added there as well.
constexpr Pair kInvoicePairs[] = {
    {"r_b_0", "rechbetr0", "rechbtr0eu"},
    {"r_b_1", "rechbetr1", "rechbtr1eu"},
    {"r_b_2", "rechbetr2", "rechbtr2eu"},
    {"r_b_3", "rechbetr3", "rechbtr3eu"},
};
// The same variables as in kInvoicePairs, but with other twin field names and with r_b_n included.
// EUROV assigns one of the two tables, depending on the edition.
constexpr Pair kDurmixInvoicePairs[] = {
    {"r_b_0", "rechbetr0", "recbetreu0"}, {"r_b_1", "rechbetr1", "recbetreu1"},
    {"r_b_2", "rechbetr2", "recbetreu2"}, {"r_b_3", "rechbetr3", "recbetreu3"},
    {"r_b_n", "rechbetrn", "recbetreun"},
};
constexpr Pair kSumPairs[] = {
    {"r_s", "rechsum", "rechsumeu"},
    {"v_m", "vers_sum", "vers_sumeu"},
    {"t_l", "total", "totaleu"},
};

// The twin variable is the name with an "h" appended: "p_s" gives "p_sh".
std::string twinOf(const char* var) { return std::string(var) + "h"; }

void assign(const Pair& p, bool dmPrimary) {
  rt::lang::setVariable(p.var, Value(dmPrimary ? p.dm : p.twin));
  rt::lang::setVariable(twinOf(p.var), Value(dmPrimary ? p.twin : p.dm));
}

// Runs before the settings are read: variables the record has no value for keep the defaults given
// here, and a repeated call of EUROV starts from these defaults again.
void declareAll() {
  pub("cTip");
  pub("nV", scale());
  for (const char* n : {"zschl_voll", "zschl_halb", "xfaktor", "xdmeu"}) pub(n);
  for (const char* n : {"cBName", "cProgTyp", "cPubAuf", "cSystem", "nSystem", "cFirma", "cFirma2", "cBestnr"})
    pub(n);
  pub("w_g");
  for (const Pair& p : kPairs) pub(p.var);
  pub("w_gh");
  for (const Pair& p : kPairs) declarePublic(twinOf(p.var));
  for (const char* n : {"r_b_0", "r_b_1", "r_b_2", "r_b_3", "r_b_n"}) pub(n);
  for (const char* n : {"r_b_0h", "r_b_1h", "r_b_2h", "r_b_3h", "r_b_nh"}) pub(n);
  for (const char* n : {"r_s", "r_sh", "v_m", "v_mh", "t_l", "t_lh"}) pub(n);
  for (const char* n : {"cD0", "cD1", "cD2", "cD3", "cD4", "cD5", "cD6", "cDDD", "cIhr"}) pub(n);
  pub("cDrucker", Value("HP"));
  pub("cDruckerName", Value(""));
  pub("cLPT", Value("LPT1"));
  pub("cTextprog");
  pub("cComCom");
  pub("cLPTSCR", Value("S"));
  pub("oPrinterPS");
  pub("oFont");
  pub("nPpS", Value(25));
  pub("nPpZ", Value(42));
  pub("lmarg");
  pub("lSeiteLeer");
  pub("nLPTy", Value(0));
  pub("nPoffY", Value(0));
  pub("nLPTx", Value(0));
  pub("nPoffX", Value(0));
  pub("nLpS", Value(25));
  pub("nLpZ", Value(42));
  pub("cPoffY", Value("0"));
  pub("cPoffX", Value("0"));
  // Text forms of the numeric defaults nPpS and nPpZ, padded to three digits.
  pub("cPpS", Value("025"));
  pub("cPpZ", Value("042"));
  pub("aPrinterPS", array({}));
  pub("aPaper", array({}));
  pub("aPoSZ", array({Value(0), Value(0)}));
  pub("aFont", array({}));
  pub("cDatver", Value(""));
  pub("cNetver", Value(""));
  pub("cLon", Value("L"));
  pub("cPicture", Value("@ 99,999.99"));
  pub("cColor", Value("W"));
  pub("cKomma", Value("."));
  for (const char* n : {"cDDD0", "cDDD1", "cDDD2", "cDDD3", "cDDD4", "cDDD5", "cDDD6"}) pub(n);
  pub("oBestMaske");
  for (const char* n : {"cVersBM", "cAdrBM", "cTermBM", "cSerieBM", "cLeistBM", "cFarbeBG", "nBezZeil",
                        "nBrowH", "lVor", "lVorH"})
    pub(n);
  pub("nV", scale());
  // Not rounded: a scale of 1.5 gives 37.5.
  pub("nBz", Value(25 * scale().num()));
  pub("cBegleit");
  pub("aRGB", array({array({Value(0), Value(0), Value(102)})}));
}

// Reads from the selected work area, so it gives settings only while EUROV has that table open and
// selected.
Value trimmed(std::string_view fieldName) { return Value(rt::trim(access::field(fieldName).text())); }

void set(const char* name, const Value& v) { rt::lang::setVariable(name, v); }

// Character n (1-based) of a settings text field.
Value charOf(const Value& text, int n) { return Value(rt::subStr(text.text(), n, 1)); }

}  // namespace

// The edition's name is looked for inside the joined list: "TESMIX.EXE" is found at position 13,
// so the result is true. A further edition is added by appending its name to the text.
bool dmEdition() { return rt::at(rt::sys::editionName(), rt::Text("TORVANX.EXE-TESMIX.EXE")) > 0; }

// Outside those editions the answer hangs on xdmeu, so in EUROV it is asked only after that
// variable has been filled from the record. The existence test lets it be called before the
// variable is declared.
bool dmPrimary() {
  return dmEdition() ||
         (rt::lang::variableExists("xdmeu") && access::beginsWith(rt::lang::getVariable("xdmeu"), "D"));
}

// Declares the defaults, overwrites them from the settings record, then names the currency fields,
// and last reads the printer values if cFV is not empty or the edition asks for it. The order
// matters: the field names depend on xdmeu and the choice of printer field on cDrucker, both of
// which come from the settings.
void EUROV(const Value& cFV) {
  using access::field;
  using access::hasField;
  // The work below moves to area 9; both ways out select the caller's area again.
  const int remembered = access::selected();
  declareAll();

  using rt::sys::National;
  rt::sys::national(National::Country, Value("1"));
  rt::sys::national(National::CurrencySign, Value(rt::chr(213)));
  rt::sys::national(National::DecimalSign, Value(","));
  rt::sys::national(National::ThousandsSign, Value("."));

  // Keys typed while the program starts are not meant for its first window.
  while (rt::ui::inkey() != 0) {
  }

  // Area 9 serves the settings table first and the printer table later; the first is closed before
  // the second is opened.
  access::select(9);
  access::openRequired("mwstdat", Value(), "S");

  // When cHaus already exists it wins over the record: the record is brought into line with it. On
  // a first reading without cHaus nothing is written, and the variable is created from the record
  // further down.
  if (settingsTakeWrites() && hasField("system") && rt::lang::variableExists("cHaus")) {
    const Value haus = rt::lang::getVariable("cHaus");
    // Both sides are trimmed, so the padding of the field does not count as a difference and cause
    // a needless write.
    const bool same = haus.isText() && rt::trim(field("system").text()).bytes() == rt::trim(haus.text()).bytes();
    // Another workstation writes the record for a moment (its settings closed, an invoice number
    // drawn): waited for quietly; held longer, the mark waits for the next reading.
    if (!same && SatzsperrenAbwarten()) {
      access::putField("system", haus);
      // Given back right after the write, so that other workstations are held up only briefly.
      access::unlockRecord();
    } else if (!same) {
      rt::ui::msgBox(rt::Text::fromUtf8("Der Datensatz der Einstellungen (mwstdat.dbf) ist an einem anderen "
                                        "Arbeitsplatz gesperrt: das Haus ist darin noch nicht eingetragen."),
                     rt::Text("Einstellungen"));
    }
  }
  // These two are not part of declareAll: they come into being here, and only if the table has the
  // field.
  if (hasField("hgwsatz")) declarePublic("cHGWSatz", field("hgwsatz"));
  if (hasField("stadt")) declarePublic("cStadt", field("stadt"));

  set("cDatver", hasField("datver") ? trimmed("datver") : Value(""));
  // A data directory chosen elsewhere takes precedence over the record's datver, so this has to
  // follow the assignment from the field.
  if (const auto dir = chosenDataDirectory()) set("cDatver", Value(*dir));
  set("cNetver", hasField("netver") ? trimmed("netver") : Value(""));
  set("zschl_voll", field("schl_voll"));
  set("zschl_halb", field("schl_halb"));
  set("xfaktor", field("faktor"));
  set("xdmeu", field("dmeu"));
  // Without the field the default "L" stays. The start-up maintenance takes a value beginning with
  // "N" as network operation.
  if (hasField("loc_or_net")) set("cLon", Value(rt::upper(field("loc_or_net").text())));

  // Status mark on the text screen: primary currency and operation mode.
  const rt::Text mark = rt::lang::getVariable("xdmeu").text() + "/" + (rt::sys::exclusive() ? "L" : "N");
  // With "E" in dmeu the mark reads "E/L" in exclusive operation and "E/N" otherwise.
  access::call("Sage", {Value(3), Value(76), Value(mark)});

  // Read after the possible write above, so a house entered there is already the one seen here.
  const rt::Text system = rt::upper(field("system").text());
  set("cSystem", Value(system));
  set("nSystem", rt::val(system));
  // An existing cHaus is kept, since it is what the record is compared with at the next reading.
  if (!rt::lang::variableExists("cHaus")) declarePublic("cHaus", Value(system));

  if (access::beginsWith(field("f10"), "LPT")) set("cLPT", trimmed("f10"));
  // The margin stays 8 when kto1 is absent, blank or not above 1; a text "12" or a number 12 gives
  // 12. The field may be of either type, hence the two ways of reading it.
  double margin = 8;
  if (hasField("kto1")) {
    const Value k = field("kto1");
    const double n = k.isText() ? rt::val(k.text()).num() : k.num();
    if (n > 1) margin = n;
  }
  set("lmarg", Value(margin));
  const Value f11 = field("f11");
  if (access::beginsWith(f11, "HP") || access::beginsWith(f11, "EP")) set("cDrucker", trimmed("f11"));
  set("cDruckerName", hasField("drucker") ? trimmed("drucker") : Value(""));
  if (hasField("alt_or_neu")) set("cProgTyp", Value(access::beginsWith(field("alt_or_neu"), "A") ? "A" : "n"));
  set("cTextprog", hasField("textprog") ? trimmed("textprog") : Value("WordPad.exe"));
  set("cComCom", hasField("comcom") ? trimmed("comcom") : Value("Command.com"));
  set("cPubAuf", field("pubauf"));
  set("cFirma", hasField("firma1") ? field("firma1") : Value(""));
  set("cFirma2", hasField("firma2") ? field("firma2") : Value(""));
  // Where the table has bname, it replaces firma1 as the company name, even if it is empty.
  if (hasField("bname")) set("cFirma", field("bname"));

  // One character for each variable, in the order of the list: "00000" gives each of the five "0".
  const Value f08 = field("f08");
  const char* pictures[] = {"cVersBM", "cAdrBM", "cTermBM", "cSerieBM", "cLeistBM"};
  for (int i = 0; i < 5; ++i) set(pictures[i], charOf(f08, i + 1));
  // Five one-character settings: "W1111" gives cFarbeBG "W", nBezZeil 1, nBrowH 1 and both flags
  // true. For the flags only "0" means false, so a blank or missing character counts as true.
  const Value f09 = field("f09");
  set("cFarbeBG", charOf(f09, 1));
  set("nBezZeil", rt::val(charOf(f09, 2).text()));
  set("nBrowH", rt::val(charOf(f09, 3).text()));
  set("lVorH", Value(!(charOf(f09, 4).text() == rt::Text("0"))));
  set("lVor", Value(!(charOf(f09, 5).text() == rt::Text("0"))));

  // The settings have to stay open up to here, because field() reads the selected area.
  access::closeArea();

  // Which of each amount pair is the primary-currency field.
  const rt::Text edition = rt::sys::editionName();
  const bool durmix = edition == rt::Text("DURMIX.EXE");
  const bool dm = dmPrimary();
  // The label does not follow the field set alone: a dmEdition program uses the first-named fields
  // as primary but labels them "EUR".
  if (dm) {
    set("w_g", Value(dmEdition() ? "EUR" : "DM "));
    set("w_gh", Value(dmEdition() ? "DM " : "EUR"));
  } else {
    set("w_g", Value("EUR"));
    set("w_gh", Value("DM "));
  }
  for (const Pair& p : kPairs) assign(p, dm);
  if (durmix) {
    for (const Pair& p : kDurmixInvoicePairs) assign(p, dm);
  } else {
    for (const Pair& p : kInvoicePairs) assign(p, dm);
    // Outside that edition the further invoice total is named only with euro primary.
    if (!dm) assign({"r_b_n", "rechbetrn", "rechbtreun"}, false);
  }
  // The totals have the same field names in each edition, so they need no choice of table.
  for (const Pair& p : kSumPairs) assign(p, dm);

  if (!rt::empty(cFV) || edition.view().starts_with("GLOBRIX.EXE")) {
    access::select(9);
    // Without the printer table (the user was told) the printer values keep their defaults.
    if (!access::open("Drubef", Value(), "S")) {
      access::select(remembered);
      return;
    }
    // cDrucker defaults to "HP", so a record without a recognised printer reads hpres5; anything
    // not starting with "HP" reads epres5.
    const bool hp = access::beginsWith(Value(rt::upper(rt::lang::getVariable("cDrucker").text())), "HP");
    const rt::Text groups = field(hp ? "hpres5" : "epres5").text();
    const char* vars[] = {"nPoffY", "nPoffX", "nPpZ", "nPpS", "nLPTy", "nLPTx", "nLpZ", "nLpS"};
    // The text holds eight groups of three characters, in the order of vars. Group n starts at 3n
    // - 2: for n = 3 that is character 7, so "000000042025" sets both offsets to 0, nPpZ to 42 and
    // nPpS to 25.
    for (int n = 1; n <= 8; ++n) set(vars[n - 1], rt::val(rt::subStr(groups, 3 * n - 2, 3)));
    access::closeArea();
  }
  access::select(remembered);
}

}  // namespace sv::startup
