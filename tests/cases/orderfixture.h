#pragma once
// The case window's part that the order functions need: an OZDialog with the case form BestFF over
// work area 1, built from a fixture description with the two number entries (cStringN,
// cStringK); an order 1234 with policies, lines and articles between two neighbours; what the
// tables hold, to compare before and after; answers typed into the input dialog.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../dialogs/formfixture.h"
#include "cases/bestff.h"
#include "casefixture.h"
#include "dialogs/ozdialogv.h"
#include "rt/ui/controls.h"
#include "rt/ui/dialog.h"
#include "rt/ui/keys.h"
#include "rt/value/functions.h"
#include "startup/startup.h"

namespace svtest {

// Runs fn when the program's own event loop dispatches it.
class Probe final : public rt::ui::Window {
 public:
  std::function<void()> fn;
  void handleEvent(int, const Value&, const Value&) override {
    if (auto f = std::move(fn)) f();
  }
};

using Rows = std::vector<std::map<std::string, Value>>;

class OrderTest : public CaseTest {
 protected:
  void SetUp() override {
    CaseTest::SetUp();
    rt::ui::setDesktopSize(1024, 768);
    sv::startup::EUROV();
    rt::lang::declarePublic("cVariable", Value("vorname"));
    rt::lang::declarePublic("cBegleit", Value::array(rt::Array(25, Value(0))));
  }
  void TearDown() override {
    if (form) {
      form->killTip();
      area(1).deregisterClient(form);
    }
    if (dialog) dialog->destroy();
    for (auto& w : rt::ui::appDesktop()->childList()) w->destroy();
    rt::ui::processQtEvents();
    rt::ui::clearAppEvents();
    steps.clear();
    frame.reset();
    CaseTest::TearDown();
  }

  // What the case window does: dialog, drawing area (oBEDA) with the dialog as cargo, the form over
  // area 1 registered with it, oBest, oBestMaske; the number entries when entries is true.
  void openForm(bool entries = true) {
    frame.emplace();
    frame->declare("cStringN", Value(rt::space(6)));
    frame->declare("cStringK", Value(rt::space(6)));
    std::vector<sv::dialogs::test::R> rows = {{.type = "T", .pos = 1, .spat = 10, .zeit = 1, .brt = 80, .hot = 20, .text = "Fall"}};
    if (entries) {
      rows.push_back({.type = "c", .pos = 2, .name = "cStringN", .len = 6, .spaf = 10, .zeif = 40, .brf = 60, .hof = 20});
      rows.push_back({.type = "c", .pos = 3, .name = "cStringK", .len = 6, .spaf = 10, .zeif = 70, .brf = 60, .hof = 20});
    }
    sv::dialogs::test::writeDescription((data() / "s_fall").string(), rows);
    sv::dialogs::OZDialog::Init init;
    init.parent = rt::ui::appDesktop();
    init.pos = rt::ui::Point{5, 30};
    init.size = rt::ui::Size{1000, 700};
    init.visible = false;
    dialog = sv::dialogs::OZDialog::make(std::move(init));
    dialog->create();
    oBEDA = dialog->drawingArea();
    oBEDA->cargo = Value(dialog);
    rt::lang::declarePublic("oBestMaske", Value(dialog));
    rt::lang::declarePublic("oBEDA", Value(oBEDA));
    sv::dialogs::FormArgs a;
    a.parent = oBEDA;
    a.owner = dialog;
    a.size = Value::array({Value(1000), Value(670)});
    a.nBz = rt::lang::getVariable("nBz").num();
    a.desc = Text("s_fall");
    a.from = 1;
    a.to = 499;
    a.area = 1;
    rt::db::areas().select(1);
    form = sv::cases::BestFF::make(a);
    form->create(a);
    for (const Value& c : form->editControls.arr()) dialog->addEditControl(c.object());
    rt::lang::declarePublic("oBest", Value(form));
  }

  std::shared_ptr<rt::ui::Sle> entry(const char* name) {
    return sv::dialogs::DialogFF::XbpObjekt(form->SingleZeile, Value(name)).as<rt::ui::Sle>();
  }
  Value at(const Value& data, const char* field) {
    return data.arr()[static_cast<std::size_t>(area(1).fieldPos(field) - 1)];
  }

  // Order 1234 between 1233 and 1235: 3 policies, 5 lines (one article unknown). Euro is the
  // primary currency of a new installation; every DM twin is ten times its euro amount.
  void fillOrder1234() {
    for (auto [key, stock] : {std::pair{"SARG", 10}, {"URNE", 5}, {"BLUME", 7}})
      add(6, {{"art_lei", Value(key)}, {"bestand", Value(stock)}, {"mgjahr", Value(0)}});
    add(1, {{"auftrnr", Value(1233)}, {"name", Value("Vorher")}});
    case1234 = add(1, {{"auftrnr", Value(1234)},
                       {"name", Value("Amsel")},
                       {"vorname", Value("Eva")},
                       {"geb_datum", Value(rt::dateFromYmd(1930, 3, 5))},
                       {"notiz", Value(Text::fromUtf8("Eiche, Überführung"))},
                       {"rechnr", Value("R00017")},
                       {"rechnrn", Value("N00001")},
                       {"rechbtr0eu", Value(11.0)},
                       {"rechbtr1eu", Value(12.0)},
                       {"rechbtr2eu", Value(13.0)},
                       {"rechbtr3eu", Value(14.0)},
                       {"rechsumeu", Value(50.0)},
                       {"vers_sumeu", Value(30.0)},
                       {"totaleu", Value(20.0)},
                       {"rechbetr0", Value(110.0)},
                       {"rechsum", Value(500.0)}});
    add(1, {{"auftrnr", Value(1235)}, {"name", Value("Nachher")}});
    for (int nr : {1233, 1235}) {
      add(2, {{"auftrnr", Value(nr)}, {"name1", Value("Nachbar")}, {"bez_betreu", Value(5.0)}});
      add(3, {{"auftrnr", Value(nr)}, {"kennz", Value("1")}, {"zeile", Value(" 1")}, {"zugr_z_st", Value("SARG")},
              {"betrageu", Value(1.0)}, {"betrag", Value(10.0)}});
    }
    for (int p = 1; p <= 3; ++p)
      add(2, {{"auftrnr", Value(1234)},
              {"verskz", Value(Text::fromUtf8("V" + std::to_string(p)))},
              {"name1", Value(Text::fromUtf8("Versicherung " + std::to_string(p)))},
              {"bez_am", Value(rt::dateFromYmd(2004, 4, p))},
              {"bez_betreu", Value(100.0 * p)},
              {"bez_betrag", Value(1000.0 * p)},
              {"pol_betreu", Value(7.5 * p)}});
    struct Line {
      const char *kennz, *zeile, *rn, *article;
      double euro;
    };
    // Out of index order in the file.
    const Line lines[] = {{"2", " 1", "1", "BLUME", 30.25},
                          {"1", " 1", " ", "SARG", 100.00},
                          {"1", " 3", "2", "XXX", 9.99},
                          {"1", " 2", "0", "URNE", 20.50},
                          {"2", " 2", "3", "SARG", 40.00}};
    for (const Line& l : lines)
      add(3, {{"auftrnr", Value(1234)}, {"kennz", Value(l.kennz)}, {"zeile", Value(l.zeile)}, {"rn", Value(l.rn)},
              {"zugr_z_st", Value(l.article)}, {"bezeich", Value(Text("Zeile ") + Text(l.article))},
              {"betrageu", Value(l.euro)}, {"betrag", Value(l.euro * 10)}, {"ttmm", Value("0503")}});
  }

  // Every record of best, vv and auftr as bytes, but those of order skip.
  using Snapshot = std::vector<std::string>;
  Snapshot snapshot(double skip = -1) {
    Snapshot s;
    for (int a : {1, 2, 3}) {
      rt::db::WorkArea& wa = area(a);
      const std::uint32_t here = wa.recNo();
      const int nr = wa.fieldPos("auftrnr");
      for (std::uint32_t r = 1; r <= wa.lastRec(); ++r) {
        wa.goTo(r);
        if (wa.fieldGet(nr).num() == skip) continue;
        s.push_back(std::to_string(a) + ":" + std::to_string(r) + ":" + wa.recordBytes());
      }
      wa.goTo(here);
    }
    return s;
  }
  Snapshot snapshotWithout(double nr) { return snapshot(nr); }

  // The visible records of an order in work area a (2 or 3), in index order, field by field.
  Rows rowsOf(int a, double nr) {
    Rows rows;
    rt::db::WorkArea& wa = area(a);
    wa.seek(Value(rt::str(Value(nr), 6, 0)), false);
    const int pos = wa.fieldPos("auftrnr");
    for (; !wa.eof() && wa.fieldGet(pos).num() == nr; wa.skip(1)) {
      std::map<std::string, Value> row;
      for (int i = 1; i <= wa.fieldCount(); ++i) row[wa.fieldName(i)] = wa.fieldGet(i);
      rows.push_back(std::move(row));
    }
    return rows;
  }

  void expectArticle(const char* key, double stock, double year, double euro, double dm) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(area(6).seek(Value(rt::padR(Value(key), 6)), false));
    EXPECT_DOUBLE_EQ(num(6, "bestand"), stock);
    EXPECT_DOUBLE_EQ(num(6, "mgjahr"), year);
    EXPECT_DOUBLE_EQ(num(6, "umsatzeu"), euro);
    EXPECT_DOUBLE_EQ(num(6, "umsatz"), dm);
  }

  static std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // Acts on the dialogs that open, one after the other, from inside their own event loops: act i
  // runs on the i-th dialog that appears on the desktop.
  using DialogAct = std::function<void(const std::shared_ptr<sv::dialogs::OZDialog>&)>;
  void onDialogs(std::vector<DialogAct> acts) {
    auto probe = std::make_shared<Probe>();
    auto step = std::make_shared<std::function<void()>>();
    // Windows left by earlier work are none of these dialogs. Weak pointers: a new dialog may take
    // the address of one that is gone.
    auto handled = std::make_shared<std::vector<std::weak_ptr<rt::ui::Window>>>();
    for (const auto& w : rt::ui::appDesktop()->childList()) handled->push_back(w);
    const std::size_t old = handled->size();
    auto budget = std::make_shared<int>(500);
    // Only `steps` holds the step: the step and the probe's pending call name it weakly, so that
    // nothing is left holding itself when the test ends with a call still pending.
    std::weak_ptr<std::function<void()>> self = step;
    *step = [this, probe, self, handled, old, budget, acts] {
      std::shared_ptr<sv::dialogs::OZDialog> open;
      for (const auto& w : rt::ui::appDesktop()->childList())
        if (auto d = std::dynamic_pointer_cast<sv::dialogs::OZDialog>(w); d && !d->isDestroyed() && d != dialog)
          open = d;
      const auto same = [&open](const std::weak_ptr<rt::ui::Window>& w) {
        return !w.owner_before(open) && !open.owner_before(w);
      };
      const bool fresh = open && std::none_of(handled->begin(), handled->end(), same);
      if (fresh && handled->size() - old < acts.size()) {
        handled->push_back(open);
        acts[handled->size() - old - 1](open);
      }
      if ((handled->size() - old < acts.size() || fresh) && --*budget > 0) {
        probe->fn = [self] {
          if (auto s = self.lock()) (*s)();
        };
        rt::ui::postAppEvent(rt::ui::ev::User, {}, {}, probe);
      }
    };
    probe->fn = [self] {
      if (auto s = self.lock()) (*s)();
    };
    rt::ui::postAppEvent(rt::ui::ev::User, {}, {}, probe);
    steps.push_back(step);
  }

  template <class T>
  static std::vector<std::shared_ptr<T>> childrenOf(const std::shared_ptr<sv::dialogs::OZDialog>& d) {
    std::vector<std::shared_ptr<T>> found;
    for (const auto& c : d->drawingArea()->childList())
      if (auto x = std::dynamic_pointer_cast<T>(c)) found.push_back(x);
    return found;
  }

  // Answers the input dialogs that open, typing each answer into the entry line and pressing
  // Enter; records each dialog's title and the text its line showed first.
  void answerInputs(std::vector<const char*> answers, std::vector<Text>& titles, std::vector<Text>& shown) {
    std::vector<DialogAct> acts;
    for (const char* a : answers)
      acts.push_back([a, &titles, &shown](const std::shared_ptr<sv::dialogs::OZDialog>& d) {
        titles.push_back(d->title());
        auto lines = childrenOf<rt::ui::Sle>(d);
        shown.push_back(lines.empty() ? Text() : lines.back()->text());
        if (lines.empty()) return;
        lines.back()->setData(Value(Text(a)));
        rt::ui::postAppEvent(rt::ui::ev::Keyboard, Value(rt::ui::key::Enter), {}, lines.back());
      });
    onDialogs(std::move(acts));
  }

  // Presses a key in each message window that opens; records its lines joined by "|".
  void pressInMessages(std::vector<int> keys, std::vector<std::string>& texts) {
    std::vector<DialogAct> acts;
    for (int k : keys)
      acts.push_back([k, &texts](const std::shared_ptr<sv::dialogs::OZDialog>& d) {
        std::string t;
        for (const auto& s : childrenOf<rt::ui::Static>(d)) t += (t.empty() ? "" : "|") + s->caption().text().toUtf8();
        texts.push_back(t);
        rt::ui::postAppEvent(rt::ui::ev::Keyboard, Value(k), {}, d);
      });
    onDialogs(std::move(acts));
  }

  std::optional<rt::lang::PrivateFrame> frame;
  std::shared_ptr<sv::dialogs::OZDialog> dialog;
  rt::ui::WindowPtr oBEDA;
  std::shared_ptr<sv::cases::BestFF> form;
  std::uint32_t case1234 = 0;
  std::vector<std::shared_ptr<std::function<void()>>> steps;  // of onDialogs, one per call
};

// A workstation of its own (a process started on an existing installation): as the program
// starts, without windows.
class OrderWorkstation {
  // The other workstation may hold a table while this one starts: go on, as a user would. The
  // question may name why first (the settings held while the other one starts).
  class GoOn final : public rt::ui::BoxService {
   public:
    int ask(const rt::ui::BoxRequest& r) override {
      if (r.text.toUtf8().find("Nochmal versuchen?") != std::string::npos)
        return r.buttons == rt::ui::mb::RetryCancel ? rt::ui::mb::AnsRetry : rt::ui::mb::AnsYes;
      throw std::runtime_error("unexpected box: " + r.text.toUtf8());
    }
  };

 public:
  explicit OrderWorkstation(const std::string& dir) {
    rt::ui::ensureApplication();
    rt::ui::setBoxService(std::make_shared<GoOn>());
    rt::db::resetEngines();
    rt::sys::resetSettings();
    rt::settings::resetToDefaults();
    rt::lang::resetVariables();
    rt::sys::clearDataDirectories();
    rt::sys::setStartDirectory(dir);
    rt::sys::setEditionName(Text("OMBRAX.EXE"));
    sv::app::registerAll();
    sv::startup::resetStartupState();
    sv::startup::DatVerUm();
    sv::startup::DecPublic();
    rt::sys::set(rt::sys::Setting::Deleted, Value(true));
    rt::sys::set(rt::sys::Setting::Exclusive, Value(false));
    sv::startup::DATEI("1111111");
    rt::db::areas().select(1);
  }
};

}  // namespace svtest
