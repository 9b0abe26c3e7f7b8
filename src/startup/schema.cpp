/*
 * Describes the program's tables as data: fields with type and width, and the index files with
 * their key expressions. The make functions build the descriptions, once() keeps one copy of each
 * for the whole run, and the public accessors hand out references to it. findTable looks a
 * description up by file name, and layoutOf turns one into the database layer's Layout.
 * maintainedTables derives the archive tables from the same descriptions, so a key changed in
 * makeBusiness changes there too. The short lists at the end are literal and have to be kept in
 * step by hand.
 */
#include "startup/schema.h"

#include "rt/value/value.h"

namespace sv::startup {

namespace {

// Str pads on the left with blanks, so the text order of the key is the numeric order: 42 becomes
// four blanks and "42" and sorts before 100. The 6 has to match the width of auftrnr.
constexpr const char* kOrderKey = "str(auftrnr,6,0)";
// Nine characters: six for auftrnr, one for kennz, two for zeile. All lines of one auftrnr stand
// together, grouped by kennz and then sorted by zeile as text.
constexpr const char* kLineKey = "str(auftrnr,6,0) + kennz + zeile";
// Year, month and day at fixed widths make text order the order of time. Month 3 becomes a blank
// and "3", which sorts before "12" because a blank ranks below the digits.
constexpr const char* kCashDateKey = "str(year(datum),4)+str(month(datum),2)+str(day(datum),2)";

FieldDef C(const char* n, int len) { return {n, 'C', len, 0}; }
// len counts the whole number with decimal point and sign, as in the DBF format: N(..., 5, 2)
// holds at most 99.99, and -9.99 at the lower end.
FieldDef N(const char* n, int len, int dec = 0) { return {n, 'N', len, dec}; }
FieldDef D(const char* n) { return {n, 'D', 8, 0}; }
// Takes the field by value and returns the marked copy, so it can wrap C, N or D inside an
// initializer list.
FieldDef opt(FieldDef f) {
  f.optional = true;
  return f;
}

// Widths: docs/tables.md says why each open width was chosen.
TableDef makeSettings() {
  // The empty last list means no index. Of the four netver fields only the first is required;
  // netver2 to netver4 are optional, so code reading them has to allow for a table without them.
  return {"mwstdat",
          {
              C("system", 1),
              C("netver", 60),
              opt(C("netver2", 60)),
              opt(C("netver3", 60)),
              opt(C("netver4", 60)),
              C("datver", 60),
              N("schl_voll", 5, 2),
              N("schl_halb", 5, 2),
              N("faktor", 8, 5),
              C("dmeu", 1),
              opt(C("loc_or_net", 1)),
              C("f10", 4),
              C("f11", 2),
              opt(C("drucker", 40)),
              opt(C("textprog", 60)),
              opt(C("comcom", 60)),
              C("pubauf", 6),
              opt(C("firma1", 40)),
              opt(C("firma2", 40)),
              opt(C("stadt", 30)),
              C("f08", 5),
              C("f09", 5),
              opt(N("nextre", 5)),
              opt(C("f12", 5)),
              opt(C("f14", 5)),
          },
          {}};
}

TableDef makePrinter() {
  return {"drubef",
          {C("hp12p", 40), C("hp14p", 40), C("hpnorm", 40), C("ep12p", 40), C("ep14p", 40),
           C("epnorm", 40), C("hpres1", 40), C("hpres2", 40), C("hpres3", 40), C("hpres4", 40),
           C("hpres5", 24), C("epres1", 40), C("epres2", 40), C("epres3", 40), C("epres4", 40),
           C("epres5", 24)},
          {}};
}

TableDef makeHelpTip() {
  // The key is eight digits, each number filled with zeros to four: lang_id 1 and help_id 23 give
  // "00010023". This is the one index described here whose third member is not null.
  return {"hilfetip",
          {N("lang_id", 4), N("help_id", 4), C("hint", 80)},
          {{"xHTip", "StrZero(lang_id,4,0)+StrZero(help_id,4,0)", "ID"}}};
}

// Screen descriptions (s_best, s_term, ...): one row per control, in the column order of a line of
// the text source s_.toz.
TableDef makeScreenTemplate() {
  // The order of the fields is part of the format, since a source line is matched to them by
  // position; a field inserted in the middle shifts all that follow. tab_stop is written out
  // because no helper makes a logical field.
  return {"s_best",
          {C("field_name", 20), C("field_type", 1), N("field_len", 5), N("field_dec", 4),
           N("field_pos", 3), N("spaf", 6, 1), N("zeif", 6, 1), N("brf", 6, 1), N("hof", 6, 1),
           N("spat", 6, 1), N("zeit", 6, 1), N("brt", 6, 1), N("hot", 6, 1),
           {"tab_stop", 'L', 1, 0}, C("zahl_form", 15), C("text", 140), C("fname", 8)},
          {}};
}

// Sheet descriptions (bl_b, bl_r, ...): one row per printed item, in the column order of a line of
// the text source bl_.toz.
TableDef makeSheetTemplate() {
  // Position matters here as well. zeile and spalte are numbers with two decimals, unlike the
  // two-character zeile of auftr.
  return {"bl_b",
          {C("seite", 1), C("na", 2), C("prompt", 30), C("text", 100), N("tfont", 1),
           C("bereich", 10), C("feld", 100), N("ffont", 1), N("zeile", 8, 2), N("spalte", 8, 2),
           C("fname", 8)},
          {}};
}

// Tables that refer to each other have to keep equal widths: auftrnr is six wide in best, vv and
// auftr, verskz five in vv and vers, art_lei six in art and lzu. The order of a table's indexes
// counts too, because maintainedTables pairs the archive index files with these keys by position.
std::vector<TableDef> makeBusiness() {
  std::vector<TableDef> t;
  // notiz is a memo field: its ten characters in the record only point to the text, which lies in
  // a separate memo file. DBF field names end at ten characters, which rechbtr0eu just fills. The
  // three Upper() keys find a name in either case only when the value searched for is put in
  // capitals first.
  t.push_back({"best",
               {
                   N("auftrnr", 6),
                   C("anrede", 10),
                   C("vorname", 30),
                   C("name", 30),
                   C("geb_name", 30),
                   C("strasse", 35),
                   C("plz_ort", 35),
                   D("geb_datum"),
                   D("gestorben"),
                   N("alter", 3),
                   C("geb_in", 30),
                   C("verst_in", 30),
                   opt(C("todesurs", 30)),
                   C("staatsan", 20),
                   C("beruf", 30),
                   C("konfess", 20),
                   C("st_heim", 40),
                   C("st_str", 35),
                   C("st_ort", 35),
                   C("ansp_anr", 10),
                   C("ansp_vname", 30),
                   C("ansp_name", 30),
                   C("ansp_bez", 20),
                   C("ansp_str", 35),
                   C("ansp_ort", 35),
                   C("ansp_telp", 20),
                   C("ansp_bankv", 30),
                   C("ansp_kto", 22),
                   C("ansp_blz", 11),
                   C("ansp_ktoi", 30),
                   C("eh_anr", 10),
                   C("eh_vname", 30),
                   C("eh_name", 30),
                   C("eh_gebn", 30),
                   D("eh_gebd"),
                   C("eh_str", 35),
                   C("eh_ort", 35),
                   C("eh_telp", 20),
                   C("best_art", 1),
                   C("traeger", 1),
                   C("b_ort", 40),
                   D("beerd_dat"),
                   N("b_uhr", 5, 2),
                   C("m_ort", 40),
                   D("m_dat"),
                   N("m_uhr", 5, 2),
                   C("u1ort", 40),
                   D("u1dat"),
                   N("u1uhr", 5, 2),
                   C("u2ort", 40),
                   D("u2dat"),
                   N("u2uhr", 5, 2),
                   C("friedhof", 40),
                   C("grabart", 20),
                   C("kirche", 40),
                   opt(C("gkz", 5)),
                   opt(C("schladr", 40)),
                   {"notiz", 'M', 10, 0},
                   C("rechnr", 6),
                   C("rechnrn", 6),
                   C("rechnrn2", 6),
                   C("rechnrn3", 6),
                   N("rechbetr0", 11, 2),
                   N("rechbetr1", 11, 2),
                   N("rechbetr2", 11, 2),
                   N("rechbetr3", 11, 2),
                   N("rechbtr0eu", 11, 2),
                   N("rechbtr1eu", 11, 2),
                   N("rechbtr2eu", 11, 2),
                   N("rechbtr3eu", 11, 2),
                   N("rechsum", 11, 2),
                   N("rechsumeu", 11, 2),
                   N("vers_sum", 11, 2),
                   N("vers_sumeu", 11, 2),
                   N("total", 11, 2),
                   N("totaleu", 11, 2),
               },
               {{"xauftrnr", kOrderKey, nullptr},
                {"xname", "Upper( name )", nullptr},
                {"xanspnam", "Upper( ansp_name )", nullptr},
                {"xstrasse", "Upper( strasse )", nullptr}}});
  // Indexed by the same expression as xauftrnr of best, so a key built from a number there finds
  // the rows here.
  t.push_back({"vv",
               {
                   N("auftrnr", 6),
                   C("bb", 2),
                   C("verskz", 5),
                   C("name1", 35),
                   C("name2", 35),
                   C("strasse", 35),
                   C("plz_ort", 35),
                   D("erf_datum"),
                   D("bez_am"),
                   N("bez_betrag", 10, 2),
                   N("bez_betreu", 10, 2),
                   N("pol_betrag", 10, 2),
                   N("pol_betreu", 10, 2),
                   opt(C("kennzab", 1)),
                   opt(C("gruppe", 2)),
                   opt(C("ueb1", 40)),
                   opt(C("ueb2", 40)),
                   opt(C("ps1", 40)),
                   opt(C("ps2", 40)),
                   opt(C("anl1", 30)),
                   opt(C("anl2", 30)),
                   opt(C("anl3", 30)),
                   opt(C("anl4", 30)),
                   opt(C("anl5", 30)),
                   opt(C("anl6", 30)),
               },
               {{"xvvauf", kOrderKey, nullptr}}});
  // zeile is text, so "10" sorts before a "9" written without a leading blank or zero. Its width
  // and that of kennz enter the key; changing either changes the key length and calls for new
  // indexes.
  t.push_back({"auftr",
               {
                   N("auftrnr", 6),
                   C("kennz", 1),
                   C("zeile", 2),
                   C("rn", 1),
                   C("zugr_z_st", 6),
                   C("bezeich", 45),
                   C("bezeich2", 45),
                   N("betrag", 8, 2),
                   opt(N("betrageu", 8, 2)),
                   opt(N("preis", 8, 2)),
                   opt(N("preiseu", 8, 2)),
                   N("menge", 7, 2),
                   N("ges_preis", 8, 2),
                   C("mwst_schl", 1),
                   C("neu", 2),
                   C("ttmm", 4),
                   C("gebucht", 1),
                   opt(C("prakt", 1)),
               },
               {{"xaufauf", kLineKey, nullptr}}});
  // The key is the bare field without Upper(), so capitals and small letters differ in a search,
  // unlike the name orders of best.
  t.push_back({"art",
               {
                   C("art_lei", 6),
                   C("bez", 45),
                   C("bez2", 45),
                   C("ausg", 1),
                   C("konto", 6),
                   C("mwst_schl", 1),
                   N("vk_preis", 8, 2),
                   N("vk_preiseu", 8, 2),
                   N("vk_pr2", 8, 2),
                   N("vk_pr2eu", 8, 2),
                   N("vk_preis1", 8, 2),
                   N("ek_preis", 8, 2),
                   N("ek_preiseu", 8, 2),
                   N("bestand", 7),
                   N("mgjahr", 7),
                   N("umsatz", 10, 2),
                   N("umsatzeu", 10, 2),
               },
               {{"xart_lei", "art_lei", nullptr}}});
  t.push_back({"vers",
               {
                   C("verskz", 5),
                   C("name1", 35),
                   C("name2", 35),
                   C("strasse", 35),
                   C("plz_ort", 35),
                   C("tel", 20),
                   opt(C("brname", 30)),
                   C("anschr1", 30),
                   opt(C("gruppe", 2)),
                   C("bankv", 30),
                   C("kto", 22),
                   C("blz", 11),
                   C("preisgr", 1),
                   N("abschlag", 5, 2),
                   C("zahlbed", 30),
               },
               {{"xverskz", "verskz", nullptr}}});
  t.push_back({"lzu", {C("art_lei", 6), C("bez", 45)}, {{"xlzu", "art_lei", nullptr}}});
  // xterm builds the same eight characters as kCashDateKey. xaufterm sorts by the first ten
  // characters of tx, so entries alike that far share a key.
  t.push_back({"term",
               {D("datum"), C("tx", 110), opt(C("tx2", 60)), C("kennz", 1)},
               {{"xterm", "Str(Year(datum),4,0)+Str(Month(datum),2,0)+Str(day(datum),2,0)", nullptr},
                {"xaufterm", "SubStr(TX,1,10)", nullptr}}});
  // zeile is numeric here; Str to two places keeps 7 before 10, which bare text digits would not.
  t.push_back({"serie",
               {N("zeile", 2), C("art", 6), C("b1", 45), C("b2", 45), N("vk_pr", 8, 2),
                N("vk_preu", 8, 2)},
               {{"xserie", "str(zeile,2,0)", nullptr}}});
  // Both books share one layout, and the first letter picks the index name: "kbbuch" gets xkbbuch,
  // any other name xogbuch. A third book would therefore need its own choice. auftrnr is text
  // here, not the number it is in best, so comparing the two takes a conversion. The key holds the
  // date alone; beleg does not order entries of one day.
  for (const char* book : {"kbbuch", "ogbuch"}) {
    t.push_back({book,
                 {D("datum"), N("beleg", 4), C("auftrnr", 6), C("txnr", 3), C("tx", 40),
                  N("einn", 9, 2), N("einneu", 9, 2), N("ausg", 9, 2), N("ausgeu", 9, 2)},
                 {{book[0] == 'k' ? "xkbbuch" : "xogbuch", kCashDateKey, nullptr}}});
  }
  // txnr has the width of txnr in the books above, so a value from there fits this key unchanged.
  // The index name is again chosen by the first letter.
  for (const char* texts : {"kbtext", "ogtext"}) {
    t.push_back({texts,
                 {C("txnr", 3), C("tx", 40), opt(N("einn", 9, 2)), opt(N("einneu", 9, 2)),
                  opt(N("ausg", 9, 2)), opt(N("ausgeu", 9, 2))},
                 {{texts[0] == 'k' ? "xkbtext" : "xogtext", "txnr", nullptr}}});
  }
  return t;
}

// The case export: one case flattened into text fields, in the order of the four name lists that
// fill it (case part A, case part B, policy, invoice line).
TableDef makeExport() {
  // Names stay within the ten characters a DBF field name can have. As the table is filled in list
  // order, a name moved or inserted here has to be moved in the lists that fill it as well.
  const char* names[] = {
      "auftrnr",   "vanrede",   "vvorname",  "vname",      "vgebname",   "vstrasse",  "vort",
      "vberuf",    "vkonfess",  "vstaatsang", "vgebdatum", "vgebort",    "vtodesurs", "vstrbdatum",
      "stheim",    "ststrasse", "stort",     "vbeziehung",
      "aanrede",   "avorname",  "aname",     "astrasse",   "aort",       "abeziehung", "atelefon",
      "abank",     "akonto",    "ablz",      "akontoinh",  "bestart",    "friedhof",  "beerddat",
      "grabart",   "kirche",
      "fname1",    "fname2",    "fstrasse",  "fort",       "firmenbez",  "fpolbetrag", "fbezbetrag",
      "fbezdatum", "fzahlenan", "ftext1",    "ftext2",     "ftext3",     "ftext4",    "fanl1",
      "fanl2",     "fanl3",     "fanl4",     "fanl5",      "fanl6",
      "rartnr",    "rartbez",   "rpreis",    "reigfremd",  "rmwstproz",  "rnachtrag"};
  TableDef t{"fexport", {}, {}};
  // Amounts and dates are text fields of the same width too, so whatever fills the table has to
  // format them first.
  for (const char* n : names) t.fields.push_back(C(n, kExportFieldWidth));
  return t;
}

// Each layout is made once, on first use.
template <auto Make>
const auto& once() {
  // Each Make function gives its own instance of the template and so its own static. C++
  // initializes it once even when threads arrive together, and the reference returned stays valid
  // until the program ends.
  static const auto t = Make();
  return t;
}

}  // namespace

const TableDef& exportTable() { return once<makeExport>(); }

const FieldDef* TableDef::field(std::string_view name) const {
  // Returns a pointer into this table's own list, or null for an unknown name. It must not outlive
  // the table, which matters for a description returned by value such as that of streetTable.
  for (const auto& f : fields)
    if (rt::namesEqual(f.name, name)) return &f;
  return nullptr;
}

rt::db::Layout layoutOf(const TableDef& t) {
  // Carries over every field, optional ones included, in the described order. The optional mark
  // and the indexes have no place in a Layout and are dropped.
  std::vector<rt::db::FieldDesc> fields;
  for (const FieldDef& f : t.fields) {
    rt::db::FieldDesc d;
    d.name = f.name;
    d.type = f.type;
    d.len = f.len;
    d.dec = f.dec;
    fields.push_back(d);
  }
  return rt::db::Layout(std::move(fields));
}

const TableDef& settingsTable() { return once<makeSettings>(); }

const TableDef& printerTable() { return once<makePrinter>(); }

const TableDef& helpTipTable() { return once<makeHelpTip>(); }

const std::vector<TableDef>& businessTables() { return once<makeBusiness>(); }

const TableDef& screenTemplate() { return once<makeScreenTemplate>(); }

const TableDef& sheetTemplate() { return once<makeSheetTemplate>(); }

// Built anew on each call because file and index name vary, unlike the shared descriptions above.
// The key is strasse as stored, so searches distinguish capitals from small letters.
TableDef streetTable(const char* file, const char* index) {
  return {file, {C("strasse", 35), C("kennz", 1), C("nr", 12), C("plz", 5)}, {{index, "strasse", nullptr}}};
}

const TableDef* findTable(std::string_view file) {
  // Only the settings, printer, help and business tables are searched. Archive names such as
  // "best2", the export and the two templates give null. A pointer found stays valid for the whole
  // run, since it leads into the statics of once().
  for (const TableDef* t : {&settingsTable(), &printerTable(), &helpTipTable()})
    if (rt::namesEqual(t->file, file)) return t;
  for (const auto& t : businessTables())
    if (rt::namesEqual(t.file, file)) return &t;
  return nullptr;
}

const std::vector<MaintainedTable>& maintainedTables() {
  // Archive index names are literal: they follow no single rule (xanspna2, xart_le2, xverskz2).
  static const std::vector<MaintainedTable> list = [] {
    // The result of findTable is used without a test, so the name has to be one that findTable
    // knows; this holds for the five base tables passed below.
    const auto keys = [](const char* table) {
      std::vector<const char*> k;
      for (const auto& i : findTable(table)->indexes) k.push_back(i.key);
      return k;
    };
    const auto same = [&](const char* table, std::vector<const char*> files) {
      const auto k = keys(table);
      std::vector<IndexDef> ix;
      // Pairs by position: for best2 the second file, xname2, gets the second key of best, "Upper(
      // name )". files must not be longer than the base's index list, and a swapped name would
      // build an index over the wrong field.
      for (std::size_t i = 0; i < files.size(); ++i) ix.push_back({files[i], k[i], nullptr});
      return MaintainedTable{"", true, ix};
    };
    std::vector<MaintainedTable> m;
    const auto base = [&](const char* table) {
      m.push_back({table, false, findTable(table)->indexes});
    };
    const auto archive = [&](const char* table, const char* base, std::vector<const char*> files) {
      // same() leaves the table name empty and sets the flag that base() leaves false; the name is
      // filled in here.
      MaintainedTable t = same(base, std::move(files));
      t.table = table;
      m.push_back(std::move(t));
    };
    base("best");
    archive("best2", "best", {"xauftrn2", "xname2", "xanspna2", "xstrass2"});
    archive("best3", "best", {"xauftrn3", "xname3", "xanspna3", "xstrass3"});
    archive("best4", "best", {"xauftrn4", "xname4", "xanspna4", "xstrass4"});
    base("vv");
    archive("vv2", "vv", {"xvvauf2"});
    archive("vv3", "vv", {"xvvauf3"});
    archive("vv4", "vv", {"xvvauf4"});
    base("auftr");
    archive("auftr2", "auftr", {"xaufauf2"});
    archive("auftr3", "auftr", {"xaufauf3"});
    archive("auftr4", "auftr", {"xaufauf4"});
    base("art");
    archive("art2", "art", {"xart_le2"});
    archive("art3", "art", {"xart_le3"});
    archive("art4", "art", {"xart_le4"});
    base("vers");
    archive("vers2", "vers", {"xverskz2"});
    archive("vers3", "vers", {"xverskz3"});
    archive("vers4", "vers", {"xverskz4"});
    // These three have no archive copies. kbbuch, ogbuch, kbtext and ogtext are described in
    // makeBusiness but are not in this list.
    base("lzu");
    base("term");
    base("serie");
    return m;
  }();
  return list;
}

const std::vector<const char*>& workFilePatterns() {
  // A lasting table must not get a name that fits one of these: auftr escapes "Auf5*.dbf" and
  // serie "Se8*.*" by their fourth and third letters. The last pattern takes files of any
  // extension, the others only .dbf.
  static const std::vector<const char*> p = {"R_*.dbf", "Auf5*.dbf", "V_*.dbf", "Se8*.*"};
  return p;
}

const std::vector<StandardArea>& standardAreas() {
  // The area number is stated, not derived from the position, and 4 is left out. The index names
  // repeat those of makeBusiness in the same order, so an index added or renamed there has to be
  // changed here too.
  static const std::vector<StandardArea> a = {
      {1, "best", {"xauftrnr", "xname", "xanspnam", "xstrasse"}},
      {2, "vv", {"xvvauf"}},
      {3, "auftr", {"xaufauf"}},
      {5, "vers", {"xverskz"}},
      {6, "art", {"xart_lei"}},
      {7, "lzu", {"xlzu"}},
  };
  return a;
}

const std::vector<const char*>& operatingNotesFiles() {
  // Listed one by one, since the endings follow no rule and mix capitals with small letters.
  static const std::vector<const char*> f = {"f1.dbf",    "f1_AE.dbf", "f1_AS.dbf",
                                             "f1_AK.dbf", "f1_AL.dbf", "f1_FV.dbf",
                                             "f1_ka.dbf", "f1_r3.dbf", "f1_VE.dbf"};
  return f;
}

const std::vector<const char*>& defaultFontSlots() {
  // Each entry is the size, a dot and the font name, with FETT for bold and KURSIV for italic: the
  // last is 12 point Times New Roman, bold and italic.
  static const std::vector<const char*> s = {
      "12.COURIER NEW",      "10.ARIAL",          "10.ARIAL FETT",
      "12.COURIER NEW FETT", "10.TIMES NEW ROMAN", "10.TIMES NEW ROMAN FETT",
      "12.TIMES NEW ROMAN FETT KURSIV"};
  return s;
}

}  // namespace sv::startup
