// The address-book lookup from the case window: the home rule, the browse answered by a scripted
// user, the three rules for what is written, the price-group question, an unknown target, a case
// record that another workstation holds, and the price-group rule's two records stored together.
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "../support/held_boxes.h"
#include "cases/adressen.h"
#include "casewindow.h"
#include "rt/ui/browse.h"

namespace svtest {
namespace {

namespace key = rt::ui::key;
namespace mb = rt::ui::mb;

// Another workstation that locks a case record when told to: a child process whose own thread
// opens the case table anew (its own locks).
class LockPeer {
 public:
  // The pipes must exist before the fork so that both processes share them: down_ carries the
  // commands, up_ the answers.
  explicit LockPeer(std::string table) {
    if (::pipe(up_) != 0 || ::pipe(down_) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      // The child leaves with _exit, so it does not run the exit handlers and static destructors
      // it inherited from the test program.
      std::thread([&] { serve(table); }).join();
      ::_exit(0);
    }
  }
  // The child also holds the writing end of its own command pipe, so its read would not end when
  // the parent goes away. It is killed, which frees its locks, and then waited for so that no
  // zombie stays.
  ~LockPeer() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  // 'l' locks record n, 'u' releases; answers 'K' or 'N'.
  char ask(char cmd, unsigned char n = 0) {
    // A command is two bytes, letter and record number, so only records up to 255 can be named.
    char msg[2] = {cmd, static_cast<char>(n)};
    if (::write(down_[1], msg, 2) != 2) return 0;
    char c = 0;
    // The read waits for the answer, so after a 'K' the lock is in place, or gone, before the test
    // goes on. 0 means that the pipe failed.
    return ::read(up_[0], &c, 1) == 1 ? c : 0;
  }

 private:
  void serve(const std::string& table) {
    rt::db::areas().select(1);
    bool ok = rt::db::useArea(false, "", table, "", true);
    rt::db::WorkArea& wa = rt::db::areas().current();
    char msg[2];
    while (::read(down_[0], msg, 2) == 2) {
      if (msg[0] == 'l') {
        // Back through unsigned char: as a signed char, a record number from 128 on would turn
        // negative.
        wa.goTo(static_cast<unsigned char>(msg[1]));
        ok = wa.rlock();
      } else {
        wa.unlock();
        ok = true;
      }
      const char c = ok ? 'K' : 'N';
      if (::write(up_[1], &c, 1) != 1) break;
    }
  }
  pid_t pid_ = -1;
  int up_[2]{}, down_[2]{};
};

// Fixture with one case and an address book of three entries. lookup() runs KVWAdressen with a key
// and four target fields, noteThen() records what the browse shows before it answers, text() reads
// what is stored and shown() what the window displays.
class KVWAdressenTest : public CaseWindowTest {
 protected:
  void SetUp() override {
    CaseWindowTest::SetUp();
    describe();
    fall = add(1, {{"auftrnr", Value(123)}, {"anrede", Value("Herr")}, {"vorname", Value("Otto")},
                   {"name", Value("Meier")}, {"geb_name", Value("Alt")}, {"strasse", Value("Hauptstr 1")},
                   {"plz_ort", Value("45127 Essen")}, {"ansp_name", Value("Schulz")}, {"ansp_bez", Value("Tochter")}});
    // Stored in the order BKK, AOK, DAK, so the first record is not the first key: an empty key
    // must open at AOK01.
    const struct {
      const char *kz, *n1, *n2, *str, *ort, *pg, *zb, *a1;
      double ab;
    } book[] = {{"BKK02", "BKK", "Nord", "Kai 2", "20095 Hamburg", "2", "30 Tage", "BKK Nord", 3},
                {"AOK01", "AOK", "Rheinland", "Postfach 1", "45001 Essen", "1", "14 Tage", "AOK Kasse", 2.5},
                {"DAK03", "DAK", "Bund", "Ring 3", "10115 Berlin", "3", "sofort", "DAK", 0}};
    for (const auto& b : book)
      add(5, {{"verskz", Value(b.kz)}, {"name1", Value(b.n1)}, {"name2", Value(b.n2)}, {"strasse", Value(b.str)},
              {"plz_ort", Value(b.ort)}, {"preisgr", Value(b.pg)}, {"zahlbed", Value(b.zb)}, {"anschr1", Value(b.a1)},
              {"abschlag", Value(b.ab)}, {"bankv", Value("Sparkasse")}, {"kto", Value("DE12")}, {"blz", Value("SPKX")}});
    area(1).goTo(fall);
    openWindow();
  }
  std::string text(int n, const char* field) { return rt::rTrim(get(n, field).text()).toUtf8(); }
  std::string shown(const char* cargo) {
    auto e = entry(cargo);
    return e ? rt::rTrim(e->text()).toUtf8() : "(none)";
  }
  void lookup(const char* key, const char* f0, const char* f1, const char* f2, const char* f3) {
    sv::cases::KVWAdressen(Value(key), Value(rt::ObjectPtr(oBEDA)), Value(f0), Value(f1), Value(f2), Value(f3));
    EXPECT_EQ(rt::db::areas().selected(), rt::db::areas().selected());
    // Whatever the user answered, the case record must not stay locked.
    EXPECT_TRUE(area(1).lockList().empty());
  }
  // The address the browse stands on when the user answers, then the answer.
  std::function<void()> noteThen(std::function<void()> answer) {
    return [this, answer] {
      // Title and headings can be read only while the dialog is open, so they are noted before the
      // answer closes it. The headings are appended; a caller that runs several lookups has to
      // clear them.
      title = topDialog()->title().toUtf8();
      if (auto b = std::dynamic_pointer_cast<rt::ui::Browse>(rt::ui::appFocus()))
        for (int i = 1; i <= b->colCount(); ++i) headings.push_back(b->getColumn(i)->heading.toUtf8());
      answer();
    };
  }
  std::uint32_t fall = 0;
  std::string title;
  std::vector<std::string> headings;
};

// No script is set: "w" must be settled from the case's own street and town, without opening the
// browse. The key is given in lower case with blanks and stored as a capital W.
TEST_F(KVWAdressenTest, HomeAddressWithoutTheBook) {
  lookup("w  ", "gkz", "schladr", "st_str", "st_ort");
  EXPECT_EQ(get(1, "gkz").text().toUtf8(), "W    ");
  EXPECT_EQ(text(1, "schladr"), "zu Hause");
  EXPECT_EQ(text(1, "st_str"), "Hauptstr 1");
  EXPECT_EQ(text(1, "st_ort"), "45127 Essen");
  EXPECT_EQ(shown("gkz"), "W");
}

// The target fields choose the rule. With schladr first, the four get key, name, street and town;
// with gkz first, the key goes into all four. "B" is no key and opens at the next one, BKK02;
// "DAK" is enough to reach DAK03.
TEST_F(KVWAdressenTest, TheBookOpensAtTheKeyAndTheRulesSayWhatIsWritten) {
  struct Case {
    const char* what;
    const char* key;
    std::function<void()> answer;
    std::vector<const char*> targets;
    std::vector<const char*> written;  // the four targets afterwards
  } cases[] = {
      {"a key: the default rule", "DAK03", pressing(key::Enter), {"schladr", "st_heim", "st_str", "st_ort"},
       {"DAK03", "DAK", "Ring 3", "10115 Berlin"}},
      {"a missing key: the next one", "B", pressing(key::F10), {"schladr", "st_heim", "st_str", "st_ort"},
       {"BKK02", "BKK", "Kai 2", "20095 Hamburg"}},
      {"an empty key: the first", "", pressing(key::Enter), {"schladr", "st_heim", "st_str", "st_ort"},
       {"AOK01", "AOK", "Postfach 1", "45001 Essen"}},
      {"gkz: the key everywhere", "AOK01", pressing(key::Enter), {"gkz", "schladr", "st_str", "st_ort"},
       {"AOK01", "AOK01", "AOK01", "AOK01"}},
      {"the close button takes", "DAK", [] { rt::ui::postAppEvent(rt::ui::ev::Close, {}, {}, topDialog()); },
       {"schladr", "st_heim", "st_str", "st_ort"}, {"DAK03", "DAK", "Ring 3", "10115 Berlin"}},
      {"Esc writes nothing", "AOK01", pressing(key::Esc), {"schladr", "st_heim", "st_str", "st_ort"},
       {"vorher", "vorher", "vorher", "vorher"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The targets get a known text first. Otherwise the Esc row could not tell "nothing written"
    // from "written empty", and a value from the row before could pass for this one's.
    for (const char* f : c.targets) {
      ASSERT_TRUE(area(1).rlock());
      // gkz has five places, too few for "vorher".
      area(1).fieldPut(area(1).fieldPos(f), Value(Text(f == std::string("gkz") ? "vorh" : "vorher")));
      area(1).unlock();
    }
    headings.clear();
    script({noteThen(c.answer)});
    lookup(c.key, c.targets[0], c.targets[1], c.targets[2], c.targets[3]);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(text(1, c.targets[i]), c.written[i]) << c.targets[i];
    EXPECT_EQ(title, "Adressen suchen:");
    EXPECT_EQ(headings, (std::vector<std::string>{"Kennz", "Name1", "Name2", "Straße", "PLZ  Ort", "Telefon",
                                                  "Name in der Aufstellung", "Gruppe"}));
    EXPECT_TRUE(steps.empty());
  }
  EXPECT_EQ(shown("gkz"), "AOK01");  // the gkz rule showed it at once
}

TEST_F(KVWAdressenTest, PriceGroupAndTheAddressForTheDeceasedOrTheClient) {
  // The caller: a table of its own whose record takes key, price group, discount and terms.
  rt::db::createTable((data() / "rkopf").string(), rt::db::Layout({{"verskz", 'C', 5, 0}, {"preisgr", 'C', 1, 0},
                                                                    {"abschlag", 'N', 5, 2}, {"zahlbed", 'C', 30, 0}}));
  rt::db::areas().select(20);
  rt::db::useArea(false, "", (data() / "rkopf").string(), "", true);
  area(20).append();
  // Released, so that the lookup has to take the caller's lock itself, and the check for an empty
  // lock list means something.
  area(20).unlock();
  struct Case {
    int answer;
    // The rows run on one case without a reset, so their order counts: Cancel while the case is
    // untouched, then Yes, which must leave the client as Schulz, then No, which overwrites the
    // client. name1 goes into the first name and name2 into the surname; salutation and birth name
    // are emptied.
    std::vector<std::pair<const char*, const char*>> fields;  // of the case afterwards
  } cases[] = {
      {mb::AnsCancel, {{"name", "Meier"}, {"ansp_name", "Schulz"}}},
      {mb::AnsYes,
       {{"anrede", ""}, {"vorname", "AOK"}, {"name", "Rheinland"}, {"geb_name", ""}, {"strasse", "Postfach 1"},
        {"plz_ort", "45001 Essen"}, {"ansp_name", "Schulz"}}},
      {mb::AnsNo,
       {{"ansp_anr", ""}, {"ansp_vname", "AOK"}, {"ansp_name", "Rheinland"}, {"ansp_bez", ""},
        {"ansp_str", "Postfach 1"}, {"ansp_ort", "45001 Essen"}, {"ansp_bankv", "Sparkasse"}, {"ansp_kto", "DE12"},
        {"ansp_blz", "SPKX"}, {"ansp_ktoi", "AOK Kasse"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    boxes->answer(c.answer);
    boxes->asked.clear();
    script({pressing(key::Enter)});
    // The targets are fields of the caller's table, so area 20 must be the selected one when the
    // lookup starts.
    rt::db::areas().select(20);
    lookup("AOK", "verskz", "preisgr", "abschlag", "zahlbed");
    EXPECT_EQ(rt::db::areas().selected(), 20);
    EXPECT_TRUE(area(20).lockList().empty());
    // The caller's record gets its four values whatever the answer; the question only decides
    // about the case's address.
    EXPECT_EQ(text(20, "verskz"), "AOK01");
    EXPECT_EQ(text(20, "preisgr"), "1");
    EXPECT_EQ(num(20, "abschlag"), 2.5);
    EXPECT_EQ(text(20, "zahlbed"), "14 Tage");
    ASSERT_EQ(boxes->asked.size(), 1u);
    EXPECT_EQ(boxes->asked[0].text.toUtf8(), "Verst: <Ja> / Auftraggeber: <Nein>");
    EXPECT_EQ(boxes->asked[0].title.toUtf8(), "Verstorbenen-Adresse ändern ?(ESC=keine) ...");
    EXPECT_EQ(boxes->asked[0].buttons, mb::YesNoCancel);
    EXPECT_EQ(boxes->asked[0].icon, mb::IconWarning);
    EXPECT_EQ(boxes->asked[0].defaultButton, 2);
    for (const auto& [f, v] : c.fields) EXPECT_EQ(text(1, f), v) << f;
    if (c.answer == mb::AnsYes) {
      EXPECT_EQ(shown("name"), "Rheinland");  // shown at once in the case window
      EXPECT_EQ(shown("plz_ort"), "45001 Essen");
    }
    if (c.answer == mb::AnsNo) {
      EXPECT_EQ(shown("ansp_name"), "Rheinland");
    }
  }
}

// The wrong name is third, behind two good ones. That those two stay empty shows that the names
// are checked before the first write.
TEST_F(KVWAdressenTest, AnUnknownTargetWritesNothing) {
  boxes->answer(mb::ErrCancel);
  lookup("w", "gkz", "schladr", "nirgends", "st_ort");
  ASSERT_EQ(boxes->asked.size(), 1u);
  EXPECT_EQ(boxes->asked[0].kind, rt::ui::BoxRequest::Error);
  // The name may stand in the box's text or in its detail, so both are searched.
  EXPECT_NE((boxes->asked[0].text + boxes->asked[0].detail).toUtf8().find("nirgends"), std::string::npos);
  EXPECT_EQ(text(1, "gkz"), "");
  EXPECT_EQ(text(1, "schladr"), "");
}

TEST_F(KVWAdressenTest, ACaseLockedElsewhereIsWaitedFor) {
  LockPeer peer((data() / "best.dbf").string());
  // The 'K' has to arrive before the lookup starts, or the lookup might get the record first and
  // never wait.
  ASSERT_EQ(peer.ask('l', static_cast<unsigned char>(fall)), 'K');
  // Held past the quiet wait: the question; the other workstation lets go, Retry.
  auto held = std::make_shared<HeldThenLetGo>(boxes, [&] { EXPECT_EQ(peer.ask('u'), 'K'); });
  const auto before = rt::ui::setBoxService(held);
  lookup("W", "gkz", "schladr", "st_str", "st_ort");
  rt::ui::setBoxService(before);
  // Exactly one question: after Retry the record was free and the lookup finished.
  EXPECT_EQ(held->held.size(), 1u);
  EXPECT_EQ(text(1, "schladr"), "zu Hause");
}

// The price-group rule takes two locks, the caller's record and then the case's. Abbrechen at the
// case's: neither record is written or left changed, no lock stays, the entries show what is stored.
TEST_F(KVWAdressenTest, ThePriceGroupsTwoRecordsAreStoredBothOrNeither) {
  rt::db::createTable((data() / "rkopf").string(), rt::db::Layout({{"verskz", 'C', 5, 0}, {"preisgr", 'C', 1, 0},
                                                                    {"abschlag", 'N', 5, 2}, {"zahlbed", 'C', 30, 0}}));
  rt::db::areas().select(20);
  rt::db::useArea(false, "", (data() / "rkopf").string(), "", true);
  area(20).append();
  // One target is filled and the others are empty, so undoing has to bring back both an old text
  // and empty fields.
  area(20).fieldPut(area(20).fieldPos("zahlbed"), Value("vorher"));
  area(20).commit();
  area(20).unlock();
  LockPeer peer((data() / "best.dbf").string());
  ASSERT_EQ(peer.ask('l', static_cast<unsigned char>(fall)), 'K');
  // Yes would write the deceased's fields and No the client's. Both lie in the same locked record,
  // so both have to end the same way.
  for (const int answer : {mb::AnsYes, mb::AnsNo}) {
    SCOPED_TRACE(answer);
    // The answers are used in the order given: first the one about the address, then Cancel for
    // the held record.
    boxes->answer(answer);
    boxes->answer(mb::AnsCancel);  // the question that names the held case
    boxes->asked.clear();
    script({pressing(key::Enter)});
    rt::db::areas().select(20);
    bool left = false;
    try {
      sv::cases::KVWAdressen(Value("AOK"), Value(rt::ObjectPtr(oBEDA)), Value("verskz"), Value("preisgr"),
                             Value("abschlag"), Value("zahlbed"));
    } catch (const rt::Error& e) {
      // Cancel comes out of the call as an error marked as handled. If nothing is thrown, or the
      // mark is missing, left stays false and the check below fails.
      left = e.handled;
    }
    EXPECT_TRUE(left);
    ASSERT_EQ(boxes->asked.size(), 2u);
    // The case is the first record of best.dbf, so the question names the case's record and not
    // the caller's.
    EXPECT_NE(boxes->asked[1].text.toUtf8().find("Datensatz 1 der Tabelle best.dbf"), std::string::npos);
    EXPECT_EQ(rt::db::areas().selected(), 20);
    EXPECT_TRUE(area(20).lockList().empty());
    EXPECT_TRUE(area(1).lockList().empty());
    // The caller's record was locked first and could have been stored by itself. It must read as
    // before, since the case's part did not come about.
    EXPECT_EQ(text(20, "verskz"), "");
    EXPECT_EQ(text(20, "preisgr"), "");
    EXPECT_EQ(text(20, "zahlbed"), "vorher");
    EXPECT_EQ(text(1, "name"), "Meier");
    EXPECT_EQ(text(1, "ansp_name"), "Schulz");
    // The window must not go on showing the picked address when the table holds the old one.
    EXPECT_EQ(shown("name"), "Meier");
    EXPECT_EQ(shown("ansp_name"), "Schulz");
  }
  // The record free again: the same pick writes both.
  ASSERT_EQ(peer.ask('u'), 'K');
  boxes->answer(mb::AnsYes);
  script({pressing(key::Enter)});
  rt::db::areas().select(20);
  lookup("AOK", "verskz", "preisgr", "abschlag", "zahlbed");
  EXPECT_EQ(text(20, "verskz"), "AOK01");
  EXPECT_EQ(text(1, "name"), "Rheinland");

  // The caller's table stops taking writes while the question is shown (an unfinished save of
  // another desk names it): its record cannot be stored, so the case is not stored either.
  class RefusedMeanwhile : public rt::ui::BoxService {
   public:
    int ask(const rt::ui::BoxRequest&) override {
      // The block falls between the pick and the storing, so a check made only at the start of the
      // lookup would not notice it.
      rt::db::areas().area(20).table().holdWrites(rt::Error(rt::ErrorCode::Write, "held by an unfinished save"));
      // No chooses the client's fields, which is why ansp_name is the field looked at in the end.
      return mb::AnsNo;
    }
  };
  script({pressing(key::Enter)});
  rt::db::areas().select(20);
  const auto before = rt::ui::setBoxService(std::make_shared<RefusedMeanwhile>());
  // BKK is picked this time, so AOK01 in the caller's record afterwards is the value stored before
  // and not a new one.
  EXPECT_THROW(sv::cases::KVWAdressen(Value("BKK"), Value(rt::ObjectPtr(oBEDA)), Value("verskz"), Value("preisgr"),
                                      Value("abschlag"), Value("zahlbed")),
               rt::Error);
  rt::ui::setBoxService(before);
  EXPECT_TRUE(area(20).lockList().empty());
  EXPECT_TRUE(area(1).lockList().empty());
  EXPECT_EQ(text(20, "verskz"), "AOK01");
  // The case table may stand elsewhere after the failed call, and text() reads the current record.
  area(1).goTo(fall);
  EXPECT_EQ(text(1, "ansp_name"), "Schulz");
}

}  // namespace
}  // namespace svtest
