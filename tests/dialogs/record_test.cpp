// The dialog bound to a record: writing back, reading, notifications and the key check.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "dialogs/ozdialogv.h"
#include "guifixture.h"
#include "lockholder.h"
#include "controls/datalink.h"
#include "controls/xbpgetn.h"
#include "rt/db/db.h"
#include "rt/db/dbf.h"
#include "rt/lang/lang.h"
#include "rt/db/workarea.h"
#include "rt/ui/controls.h"
#include "rt/ui/keys.h"

namespace sv::dialogs::test {
namespace {

namespace fs = std::filesystem;
using rt::Args;
using rt::Value;
using namespace rt::ui;

// An edit control bound to a field of a work area, with a validation the test decides.
class FieldEntry : public rt::Object {
 public:
  FieldEntry(int area, std::string field) : area_(area), field_(std::move(field)) {}
  static const rt::ClassInfo& info() {
    static const rt::ClassInfo c = [] {
      rt::ClassInfo i("FieldEntry", &rt::Object::staticClassInfo());
      i.getter<FieldEntry>("changed", [](FieldEntry& e) { return e.changed; });
      i.method<FieldEntry>("setData", [](FieldEntry& e, Args&) { e.load(); });
      i.method<FieldEntry>("getData", [](FieldEntry& e, Args&) { e.store(); });
      i.method<FieldEntry>("validate", [](FieldEntry& e, Args&) { return e.valid; });
      i.method<FieldEntry>("undo", [](FieldEntry& e, Args&) {
        e.buffer = e.loaded;
        e.changed = false;
      });
      i.method<FieldEntry>("isEnabled", [](FieldEntry& e, Args&) { return e.enabled; });
      i.method<FieldEntry>("enable", [](FieldEntry& e, Args&) { e.enabled = true; });
      i.method<FieldEntry>("disable", [](FieldEntry& e, Args&) { e.enabled = false; });
      i.field<FieldEntry>("keyboard", &FieldEntry::keyboard);
      return i;
    }();
    return c;
  }
  const rt::ClassInfo& classInfo() const override { return info(); }

  void type(const char* s) {
    buffer = Value(s);
    changed = true;
  }
  rt::db::WorkArea& wa() { return rt::db::areas().area(area_); }
  void load() {
    buffer = loaded = wa().fieldGet(wa().fieldPos(field_));
    changed = false;
    ++reads;
  }
  void store() {
    wa().fieldPut(wa().fieldPos(field_), buffer);
    changed = false;
    ++writes;
  }

  Value buffer, loaded, keyboard;
  bool changed = false, valid = true, enabled = true;
  int reads = 0, writes = 0;

 private:
  int area_;
  std::string field_;
};

// A field's text as shown, without the padding (UTF-8 for readable failures).
std::string shown(const Value& v) {
  std::string s = v.text().toUtf8();
  return s.erase(s.find_last_not_of(' ') + 1);
}

std::string fileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class RecordBinding : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    dir = fs::temp_directory_path() / ("ozdialog_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    table = (dir / "kunden.dbf").string();
    index = (dir / "xnr.ntx").string();
    rt::db::DbfTable::create(table, rt::db::Layout({{"NR", 'C', 5, 0, 0},
                                                     {"NAME", 'C', 20, 0, 0},
                                                     {"ORT", 'C', 20, 0, 0}}));
    auto& w = rt::db::areas().area(1);
    w.use(table, "kunden", rt::db::OpenMode::Shared, "DBFNTX",
          rt::db::DbfTable::open(table, rt::db::OpenMode::Shared));
    const char* rows[][3] = {{"00001", "Meier", "Essen"},
                             {"00002", "Schulz", "Krefeld"},
                             {"00003", "Lange", "Dinslaken"},
                             {"00002", "Doppel", "Moers"}};
    for (auto& r : rows) {
      ASSERT_TRUE(w.append());
      for (int f = 0; f < 3; ++f) w.fieldPut(f + 1, Value(r[f]));
      w.commit();
      w.unlock();
    }
    w.createIndex(index, "NR", "NR", {}, false);
    w.goTop();
    rt::db::areas().select(1);
  }
  void TearDown() override {
    if (dlg) dlg->destroy();
    rt::db::areas().closeAll();
    rt::db::areas().select(1);
    GuiTest::TearDown();
    fs::remove_all(dir);
  }
  rt::db::WorkArea& wa() { return rt::db::areas().area(1); }
  std::shared_ptr<OZDialog> makeDialog() {
    dlg = OZDialog::make({.pos = Point{0, 0}, .size = Size{300, 200}});
    dlg->create();
    return dlg;
  }
  std::shared_ptr<FieldEntry> entry(const char* field) {
    auto e = std::make_shared<FieldEntry>(1, field);
    dlg->addEditControl(e);
    e->load();
    return e;
  }
  // The field as stored, read through a fresh open of the table.
  Value stored(std::uint32_t recno, int field) {
    auto t = rt::db::DbfTable::open(table, rt::db::OpenMode::ReadOnly);
    std::string rec;
    EXPECT_TRUE(t->read(recno, rec));
    const auto& f = t->layout().at(field - 1);
    return rt::db::decodeField(f, std::string_view(rec).substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.len)));
  }

  fs::path dir;
  std::string table, index;
  std::shared_ptr<OZDialog> dlg;
};

TEST_F(RecordBinding, CreateBindsToTheSelectedArea) {
  makeDialog();
  EXPECT_EQ(dlg->area(), 1);
  EXPECT_FALSE(dlg->appendMode());
  ASSERT_EQ(wa().clients().size(), 1u);
  dlg->destroy();
  EXPECT_TRUE(wa().clients().empty());
}

TEST_F(RecordBinding, WriteDataAtEndOfFileWritesNothing) {
  makeDialog();
  auto name = entry("NAME");
  wa().goBottom();
  wa().skip(1);
  ASSERT_TRUE(wa().eof());
  name->type("Neu");
  EXPECT_FALSE(dlg->writeData());
  EXPECT_FALSE(dlg->lockRefused());
  EXPECT_EQ(name->writes, 0);
  EXPECT_TRUE(wa().lockList().empty());
}

TEST_F(RecordBinding, WriteDataWithNothingChangedTakesNoLock) {
  makeDialog();
  entry("NAME");
  LockHolder other(table, 1);  // a lock attempt would fail and show a box
  ASSERT_TRUE(other.locked());
  EXPECT_TRUE(dlg->writeData());
  EXPECT_TRUE(boxes->asked.empty());
}

TEST_F(RecordBinding, WriteDataRefusedByAnotherWorkstationKeepsTheEdits) {
  makeDialog();
  auto name = entry("NAME");
  name->type("Geändert");
  rt::db::areas().select(7);
  boxes->answer(mb::AnsOk);
  {
    LockHolder other(table, 1);
    ASSERT_TRUE(other.locked());
    EXPECT_FALSE(dlg->writeData());
  }
  EXPECT_TRUE(dlg->lockRefused());
  ASSERT_EQ(boxes->asked.size(), 1u);
  EXPECT_EQ(boxes->asked[0].text, rt::Text("Datensatz ist zur Zeit gesperrt"));
  EXPECT_EQ(rt::db::areas().selected(), 7);
  EXPECT_TRUE(name->changed);
  EXPECT_EQ(shown(name->buffer), "Geändert");
  EXPECT_EQ(shown(stored(1, 2)), "Meier");

  // Once the other workstation lets go, the same edits are written.
  EXPECT_TRUE(dlg->writeData());
  EXPECT_FALSE(dlg->lockRefused());
  EXPECT_EQ(shown(stored(1, 2)), "Geändert");
}

// Another workstation stores the record meanwhile (its own open of the table). Taking the lock
// reads the record afresh: the write keeps the other's fields, and the entries nobody typed into
// show them; what was typed stays as typed.
TEST_F(RecordBinding, AWriteShowsWhatAnotherWorkstationStoredMeanwhile) {
  makeDialog();
  auto name = entry("NAME");
  auto ort = entry("ORT");
  {
    auto other = rt::db::DbfTable::open(table, rt::db::OpenMode::Shared);
    std::string rec;
    ASSERT_TRUE(other->read(1, rec));
    const auto& f = other->layout().at(2);
    rec.replace(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.len), "Oberhausen          ");
    other->write(1, rec);
    other->flushWrites();
    other->commit();
  }
  EXPECT_EQ(shown(ort->buffer), "Essen");
  name->type("Maier");
  EXPECT_TRUE(dlg->writeData());
  EXPECT_EQ(shown(stored(1, 2)), "Maier");
  EXPECT_EQ(shown(stored(1, 3)), "Oberhausen");
  EXPECT_EQ(shown(ort->buffer), "Oberhausen");
  EXPECT_EQ(shown(name->buffer), "Maier");
  EXPECT_EQ(name->reads, 1);  // shown once, when made: the write did not read it back

  // An entry typed into and not yet written keeps its typing when another one's write shows the
  // record.
  ort->type("Wesel");
  dlg->showStored({name});
  EXPECT_EQ(shown(ort->buffer), "Wesel");
}

TEST_F(RecordBinding, InvalidEntryIsUndoneAndTheOthersWritten) {
  makeDialog();
  auto name = entry("NAME");
  auto ort = entry("ORT");
  ASSERT_TRUE(wa().rlock(3, true));  // a lock of the caller on another record
  name->type("Falsch");
  name->valid = false;
  ort->type("Oberhausen");
  EXPECT_TRUE(dlg->writeData());
  EXPECT_EQ(shown(name->buffer), "Meier");
  EXPECT_EQ(name->writes, 0);
  EXPECT_EQ(shown(stored(1, 2)), "Meier");
  EXPECT_EQ(shown(stored(1, 3)), "Oberhausen");
  EXPECT_EQ(wa().lockList(), std::vector<std::uint32_t>{3});  // its own lock released, not ours
}

TEST_F(RecordBinding, ValidateAllStopsAtTheFirstFailure) {
  makeDialog();
  EXPECT_TRUE(dlg->validateAll());
  auto a = entry("NAME");
  auto b = entry("ORT");
  EXPECT_TRUE(dlg->validateAll());
  a->valid = false;
  EXPECT_FALSE(dlg->validateAll());
}

TEST_F(RecordBinding, AppendModeFollowsEndOfFileAndEndsWithTheWrite) {
  makeDialog();
  auto name = entry("NAME");
  auto neu = std::make_shared<FieldEntry>(1, "NR");
  neu->enabled = false;
  dlg->addAppendControl(neu);
  std::vector<std::string> called;
  class ContextMenu : public rt::Object {
   public:
    explicit ContextMenu(std::vector<std::string>& log) : log_(log) {}
    bool hasMethod(std::string_view) const override { return true; }
    Value callMethod(std::string_view name, Args&) override {
      log_.emplace_back(name);
      return {};
    }

   private:
    std::vector<std::string>& log_;
  };
  dlg->contextMenu = Value(std::make_shared<ContextMenu>(called));

  wa().goBottom();
  wa().skip(1);  // the dialog reads: append mode
  EXPECT_TRUE(dlg->appendMode());
  EXPECT_TRUE(neu->enabled);

  // The caller appends without notifications and writes the entries into the new record.
  name->type("Neukunde");
  wa().suspendNotifications();
  ASSERT_TRUE(wa().append());
  wa().resumeNotifications();
  EXPECT_TRUE(dlg->writeData());
  EXPECT_FALSE(dlg->appendMode());
  EXPECT_FALSE(neu->enabled);
  EXPECT_EQ(called, (std::vector<std::string>{"disableBottom", "enableEof"}));
  EXPECT_EQ(shown(stored(5, 2)), "Neukunde");

  wa().goTo(1);
  EXPECT_FALSE(dlg->appendMode());
  EXPECT_EQ(shown(name->buffer), "Meier");
}

TEST_F(RecordBinding, NotifyWritesBeforeAndReadsAfterAMove) {
  makeDialog();
  auto name = entry("NAME");
  struct Case {
    int code;
    int writes, reads;
  };
  const Case cases[] = {{8, 1, 0}, {9, 0, 1}, {10, 0, 1}, {11, 0, 1}, {7, 0, 0}, {12, 0, 0}};
  for (const auto& c : cases) {
    name->type("X");
    int w0 = name->writes, r0 = name->reads;
    dlg->notify(ev::DbNotify, Value(c.code), {});
    EXPECT_EQ(name->writes - w0, c.writes) << c.code;
    EXPECT_EQ(name->reads - r0, c.reads) << c.code;
  }
  int w0 = name->writes, r0 = name->reads;
  name->type("Y");
  dlg->notify(ev::Keyboard, Value(8), {});  // not a database notification
  EXPECT_EQ(name->writes, w0);
  EXPECT_EQ(name->reads, r0);
}

TEST_F(RecordBinding, AMoveOfTheAreaWritesTheEditsAndShowsTheNewRecord) {
  makeDialog();
  auto name = entry("NAME");
  name->type("Maier");
  wa().skip(1);
  EXPECT_EQ(shown(stored(1, 2)), "Maier");
  EXPECT_EQ(shown(name->buffer), "Schulz");
  EXPECT_EQ(wa().suspendCount(), 0);
  EXPECT_TRUE(wa().lockList().empty());

  // A caller's own suspension survives the dialog's handling.
  wa().suspendNotifications();
  dlg->notify(ev::DbNotify, Value(9), {});
  EXPECT_EQ(wa().suspendCount(), 1);
  wa().resumeNotifications();
}

TEST_F(RecordBinding, IsIndexUniqueAsksWithoutChangingAnything) {
  makeDialog();
  auto name = entry("NAME");
  wa().ordSetFocus(0);  // natural order, to see that the order comes back
  wa().goTo(2);
  std::string dbfBefore = fileBytes(table), ntxBefore = fileBytes(index);
  struct Case {
    std::uint32_t at;
    Value key;
    bool unique;
  };
  const Case cases[] = {
      {1, Value("00001"), true},   // the current record's own key
      {1, Value("00003"), false},  // another record's key
      {1, Value("00009"), true},   // nobody's key
      {1, Value("     "), true},   // empty: answered at once
      {2, Value("00002"), false},  // shared with record 4, found after the current one
      {4, Value("00002"), false},  // shared with record 2, found first
      {3, Value("00003"), true},
  };
  for (const auto& c : cases) {
    wa().goTo(c.at);
    int reads = name->reads;
    EXPECT_EQ(dlg->isIndexUnique(1, c.key), c.unique) << c.at << " " << c.key.debugString();
    EXPECT_EQ(wa().recNo(), c.at);
    EXPECT_EQ(wa().ordNumber(), 0);
    EXPECT_FALSE(wa().deleted());
    EXPECT_EQ(name->reads, reads) << "the dialog saw none of the moves";
  }
  EXPECT_EQ(wa().suspendCount(), 0);
  EXPECT_TRUE(wa().lockList().empty());
  EXPECT_EQ(fileBytes(table), dbfBefore);
  EXPECT_EQ(fileBytes(index), ntxBefore);
}

// A check box, a radio button and a three-state box set by their keys hold changed values: the
// dialog's write-back stores them, as after a click.
TEST_F(RecordBinding, AcceleratorsOfCheckRadioAndThreeStateButtonsAreChanges) {
  makeDialog();
  struct Bound {
    std::shared_ptr<CheckBox> box;
    std::shared_ptr<Value> var;
  };
  auto bind = [&](std::shared_ptr<CheckBox> b, const char* caption, Value initial, int y) {
    b->setCaption(Value(caption));
    b->setPosAndSize(Point{10, y}, Size{120, 20});
    auto v = std::make_shared<Value>(initial);
    b->dataLink = Value(rt::makeBlock([v](Args& a) {
      if (a.count() > 0) *v = a[0];
      return *v;
    }));
    b->create();
    dlg->addEditControl(b);
    return Bound{b, v};
  };
  auto da = dlg->drawingArea();
  auto start = makeCreated<Sle>(da, nullptr, Point{150, 10}, Size{80, 20});
  dlg->addKeyControl(start);
  Bound check = bind(make<CheckBox>(da), "~Verstorben", Value(false), 10);
  Bound erd = bind(make<RadioButton>(da), "~Erdbestattung", Value(true), 40);
  Bound feuer = bind(make<RadioButton>(da), "~Feuerbestattung", Value(false), 70);
  Bound three = bind(make<ThreeState>(da), "~Bezahlt", Value(0), 100);
  dlg->readData();
  dlg->initShortCuts(dlg);
  for (int k : {key::alt('V'), key::alt('F'), key::alt('B')}) {
    setAppFocus(start);
    runPendingEvents();
    postAppEvent(ev::Keyboard, Value(k), {}, start);
    runPendingEvents();
  }
  EXPECT_TRUE(check.box->changed);
  EXPECT_TRUE(feuer.box->changed);
  EXPECT_TRUE(erd.box->changed);  // the choice left it
  EXPECT_TRUE(three.box->changed);
  EXPECT_TRUE(dlg->writeData());
  EXPECT_TRUE(check.var->logical());
  EXPECT_TRUE(feuer.var->logical());
  EXPECT_FALSE(erd.var->logical());
  EXPECT_EQ(three.var->num(), 1);
}

TEST_F(RecordBinding, PictureEntriesTypedAndWrittenOnTheMove) {
  rt::db::installLanguage();
  makeDialog();
  auto get = make<sv::controls::XbpGet>(dlg->drawingArea(), nullptr, Point{10, 10}, Size{200, 24});
  get->dataLink = Value(std::make_shared<rt::RefBlock>(rt::lang::fieldRef(1, "NAME")));
  get->create();
  dlg->addEditControl(get);
  dlg->readData();
  EXPECT_EQ(shown(get->editBuffer()), "Meier");
  setAppFocus(get);
  runPendingEvents();
  for (int k : {'K', 'r', 'a', 'u', 's', 'e'}) postAppEvent(ev::Keyboard, Value(k), {}, get);
  runPendingEvents();
  ASSERT_TRUE(get->changed);

  wa().skip(1);  // written before the move, record 2 shown after it
  EXPECT_EQ(shown(stored(1, 2)), "Krause");
  EXPECT_EQ(shown(get->editBuffer()), "Schulz");
  EXPECT_TRUE(wa().lockList().empty());
}

// Another workstation deleted the record meanwhile; taking the lock reads it afresh. Nothing is
// written into it and the typing into it goes, with one word (SatzGeloescht); the typing into an
// entry bound to no record (the number a search is to find) is stored, and the dialog says the
// record is gone, so that the move that asked for the write goes ahead.
TEST_F(RecordBinding, ARecordDeletedElsewhereTakesNoTypingAndHoldsNoMove) {
  rt::db::installLanguage();
  static int told;
  told = 0;
  rt::lang::registerFunction("SatzGeloescht", [](Args&) {
    ++told;
    return Value(true);
  });
  makeDialog();
  auto name = make<sv::controls::XbpGet>(dlg->drawingArea(), nullptr, Point{10, 10}, Size{200, 24});
  name->dataLink = Value(std::make_shared<rt::RefBlock>(rt::lang::fieldRef(1, "NAME")));
  const rt::RefPtr place = sv::controls::link::ownPlace(Value("     "));
  auto wanted = make<sv::controls::XbpGet>(dlg->drawingArea(), nullptr, Point{10, 40}, Size{200, 24});
  wanted->dataLink = Value(std::make_shared<rt::RefBlock>(place));
  for (const auto& e : {name, wanted}) {
    e->create();
    dlg->addEditControl(e);
  }
  const auto type = [](const std::shared_ptr<sv::controls::XbpGet>& e, std::string_view text) {
    setAppFocus(e);
    runPendingEvents();
    for (char k : text) postAppEvent(ev::Keyboard, Value(static_cast<int>(k)), {}, e);
    runPendingEvents();
  };
  wa().goTo(2);
  dlg->readData();
  {
    auto other = rt::db::DbfTable::open(table, rt::db::OpenMode::Shared);
    std::string rec;
    ASSERT_TRUE(other->read(2, rec));
    rec[0] = '*';
    other->write(2, rec);
    other->flushWrites();
    other->commit();
  }

  type(wanted, "4712");
  ASSERT_TRUE(wanted->changed);
  EXPECT_FALSE(dlg->writeData());
  EXPECT_TRUE(dlg->recordDeleted());
  EXPECT_EQ(shown(place->get()), "4712");
  EXPECT_EQ(told, 0) << "nothing typed into the record, nothing to say";

  type(name, "Nachher");
  ASSERT_TRUE(name->changed);
  EXPECT_FALSE(dlg->writeData());
  EXPECT_TRUE(dlg->lockRefused());
  EXPECT_TRUE(dlg->recordDeleted());
  EXPECT_EQ(told, 1);
  EXPECT_FALSE(name->changed);
  EXPECT_EQ(shown(name->editBuffer()), "Schulz");
  EXPECT_EQ(shown(stored(2, 2)), "Schulz");
  EXPECT_TRUE(wa().lockList().empty());

  // On a record nobody deleted the same typing is written, and the dialog says nothing of a deletion.
  wa().goTo(1);
  type(name, "Nachher");
  EXPECT_TRUE(dlg->writeData());
  EXPECT_FALSE(dlg->recordDeleted());
  EXPECT_EQ(shown(stored(1, 2)), "Nachher");
  EXPECT_EQ(told, 1);
}

}  // namespace
}  // namespace sv::dialogs::test
