// When the tool-tip thread shows and hides a tip: passes over events as the GUI thread publishes
// them, at chosen clock times, through a surface that records what it was asked.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dialogs/tipdecision.h"

namespace sv::dialogs::test {
namespace {

using rt::Text;
using rt::Value;
using rt::ui::Point;
namespace ev = rt::ui::ev;

// Controls as the snapshot names them: identity, parent, where the window lies on the desktop,
// and the key of its help text.
struct Ctl {
  std::uint64_t id, parent;
  Point origin;
  const char* key;  // nullptr: no help link that gives a key
};
// Area 10 (in dialog 1) holds the buttons A and B and the controls N (no link) and U (a key the
// table lacks); area 20 holds the entry C.
const Ctl A{11, 10, {100, 200}, "00010290"};
const Ctl B{12, 10, {200, 200}, "00010291"};
const Ctl N{13, 10, {300, 200}, nullptr};
const Ctl U{14, 10, {400, 200}, "00019999"};
const Ctl P{10, 1, {20, 40}, "00010100"};
const Ctl C{21, 20, {100, 50}, "00010292"};

struct Pass {
  int event;
  Ctl on;
  Point mouse;
  double at;  // Seconds() of the pass
};

class Recorder : public TipSurface {
 public:
  std::optional<Text> hint(const Text& key) override {
    auto it = kHints.find(key.toUtf8());
    if (it == kHints.end()) return std::nullopt;
    return Text(it->second);
  }
  void show(const TipRequest& t) override {
    add("show(" + (t.text ? "'" + t.text->toUtf8() + "'" : std::string("-")) + " " + std::to_string(t.at.x) + "," +
        std::to_string(t.at.y) + ")");
  }
  void hide() override { add("hide"); }
  std::string calls;

 private:
  void add(const std::string& s) { calls += (calls.empty() ? "" : " ") + s; }
  const std::map<std::string, const char*> kHints = {
      {"00010290", "  Speichern   "}, {"00010291", "Drucken"}, {"00010292", "Name"}, {"00010100", "Bereich"}};
};

rt::ui::EventSnapshot seen(const Pass& p, std::uint64_t sequence) {
  rt::ui::EventSnapshot s;
  s.sequence = sequence;
  s.event = p.event;
  s.mp1 = rt::ui::toValue(p.mouse);
  s.hasReceiver = true;
  s.window = s.control = p.on.id;
  s.parent = p.on.parent;
  s.origin = p.on.origin;
  if (p.on.key) s.helpKey = Text(p.on.key);
  return s;
}

constexpr int M = ev::Motion;

TEST(TipDecisionTest, ShowsHidesAndBlocksAsTheEventsAndTheClockSay) {
  struct Case {
    const char* name;
    std::vector<Pass> passes;
    const char* calls;
  } cases[] = {
      {"a rest of 1.05 s shows, 6 right of and 30 below the mouse",
       {{M, A, {5, 5}, 10.0}, {M, A, {5, 5}, 10.5}, {M, A, {5, 5}, 11.05}},
       "show(' Speichern ' 111,175)"},
      {"a rest of 0.95 s does not, nor one of exactly 1 s",
       {{M, A, {5, 5}, 10.0}, {M, A, {5, 5}, 10.95}, {M, A, {5, 5}, 11.0}},
       ""},
      {"the rest counts from where the mouse came to rest",
       {{M, A, {5, 5}, 10.0}, {M, A, {6, 5}, 10.9}, {M, A, {6, 5}, 11.5}, {M, A, {6, 5}, 11.95}},
       "show(' Speichern ' 112,175)"},
      {"moving inside the control keeps the tip where it is",
       {{M, A, {5, 5}, 10.0}, {M, A, {5, 5}, 11.1}, {M, A, {9, 7}, 11.2}, {M, A, {9, 7}, 12.5}},
       "show(' Speichern ' 111,175)"},
      {"a neighbour in the same parent shows at once",
       {{M, A, {5, 5}, 10.0}, {M, A, {5, 5}, 11.1}, {M, B, {3, 3}, 11.3}},
       "show(' Speichern ' 111,175) hide show(' Drucken ' 209,173)"},
      {"a control in another parent waits the whole rest again",
       {{M, A, {5, 5}, 10.0}, {M, A, {5, 5}, 11.1}, {M, C, {4, 4}, 11.3}, {M, C, {4, 4}, 12.25}, {M, C, {4, 4}, 12.35}},
       "show(' Speichern ' 111,175) hide show(' Name ' 110,24)"},
      {"over the parent area and on to a neighbour 0.4 s later: at once",
       {{M, A, {5, 5}, 10.0}, {M, A, {5, 5}, 11.1}, {M, P, {50, 50}, 11.2}, {M, B, {3, 3}, 11.6}},
       "show(' Speichern ' 111,175) hide show(' Drucken ' 209,173)"},
      {"over the parent area and on to a neighbour after 0.6 s: a new rest",
       {{M, A, {5, 5}, 10.0}, {M, A, {5, 5}, 11.1}, {M, P, {50, 50}, 11.2}, {M, B, {3, 3}, 11.8}, {M, B, {3, 3}, 12.85}},
       "show(' Speichern ' 111,175) hide show(' Drucken ' 209,173)"},
      {"a click on the tipped control blocks it until motion elsewhere",
       {{M, A, {5, 5}, 10.0},
        {M, A, {5, 5}, 11.1},
        {ev::LbDown, A, {5, 5}, 11.2},
        {M, A, {5, 5}, 11.3},
        {M, A, {5, 5}, 13.0},
        {M, B, {1, 1}, 13.1},
        {M, A, {5, 5}, 13.2},
        {M, A, {5, 5}, 14.3}},
       "show(' Speichern ' 111,175) hide show(' Speichern ' 111,175)"},
      {"a key elsewhere hides without blocking",
       {{M, A, {5, 5}, 10.0}, {M, A, {5, 5}, 11.1}, {ev::Keyboard, C, {}, 11.2}, {M, A, {5, 5}, 11.3}, {M, A, {5, 5}, 12.4}},
       "show(' Speichern ' 111,175) hide show(' Speichern ' 111,175)"},
      {"1048626 changes nothing: neither the rest nor a tip shown",
       {{M, A, {5, 5}, 10.0}, {1048626, A, {}, 10.5}, {M, A, {5, 5}, 11.05}, {1048626, B, {}, 11.2}, {M, A, {5, 5}, 12.0}},
       "show(' Speichern ' 111,175)"},
      {"a rest across midnight shows nothing until the mouse moves",
       {{M, A, {5, 5}, 86399.5}, {M, A, {5, 5}, 0.6}, {M, A, {5, 5}, 5.0}, {M, A, {6, 5}, 5.1}, {M, A, {6, 5}, 6.2}},
       "show(' Speichern ' 112,175)"},
      {"no help link gives the tip without text, which counts as shown",
       {{M, N, {2, 2}, 10.0}, {M, N, {2, 2}, 11.1}, {M, N, {2, 2}, 12.0}, {M, B, {3, 3}, 12.1}},
       "show(- 308,172) hide show(' Drucken ' 209,173)"},
      {"a key the table lacks gives the tip without text",
       {{M, U, {2, 2}, 10.0}, {M, U, {2, 2}, 11.1}},
       "show(- 408,172)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder r;
    TipDecision d(r);
    std::uint64_t sequence = 0;
    for (const Pass& p : c.passes) d.pass(seen(p, ++sequence), p.at);
    EXPECT_EQ(r.calls, c.calls);
  }
}

TEST(TipDecisionTest, NothingTakenOrNoReceiverLeavesEverythingAsItIs) {
  Recorder r;
  TipDecision d(r);
  d.pass(rt::ui::EventSnapshot{}, 10.0);
  d.pass(seen({M, A, {5, 5}, 0}, 1), 10.0);
  d.pass(seen({M, A, {5, 5}, 0}, 1), 11.2);
  ASSERT_TRUE(d.tipShown());
  EXPECT_EQ(d.lastTip(), A.id);
  // A close event posted without a window, as a loop's end request is.
  rt::ui::EventSnapshot noReceiver;
  noReceiver.sequence = 2;
  noReceiver.event = ev::Close;
  d.pass(noReceiver, 11.3);
  EXPECT_TRUE(d.tipShown());
  EXPECT_EQ(r.calls, "show(' Speichern ' 111,175)");

  // Hidden: the time is noted, the control under the mouse forgotten, the tip's control blocked.
  d.pass(seen({ev::LbDown, A, {5, 5}, 0}, 3), 11.4);
  EXPECT_FALSE(d.tipShown());
  EXPECT_EQ(d.lastTipTime(), 11.4);
  EXPECT_EQ(d.lastMotion(), 0u);
  EXPECT_EQ(d.blocked(), A.id);
}

TEST(TipDecisionTest, TheTipKeepsToTheDesktopsRightEdge) {
  // A text box 150 wide and 15 high (ascent 12, descent 3); the next text would start at 150.
  const std::array<rt::ui::PointF, 5> box = {{{0, 12}, {0, -3}, {150, 12}, {150, -3}, {150, 0}}};
  struct Case {
    Point at;
    double nV;
    TipPlacement placed;
  } cases[] = {
      {{600, 175}, 1, {{600, 175}, {158, 19}}},    // ends at 750: fits
      {{650, 175}, 1, {{650, 175}, {158, 19}}},    // ends at 800 exactly
      {{700, 175}, 1, {{650, 175}, {158, 19}}},    // moved left until it ends at 800
      {{700, 175}, 1.28, {{700, 175}, {158, 19}}}, // 1024 wide: fits
      {{900, 10}, 1.28, {{874, 10}, {158, 19}}},   // moved left until it ends at 1024
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.x) + " at nV " + std::to_string(c.nV));
    EXPECT_EQ(placeTip(c.at, box, c.nV), c.placed);
  }
}

}  // namespace
}  // namespace sv::dialogs::test
