#include <QImage>
#include <QWidget>
#include <filesystem>
#include <fstream>

#include "controls/bitview.h"
#include "fixture.h"
#include "rt/lang/lang.h"
#include "rt/sys/paths.h"

namespace sv::controls::test {
namespace {

using rt::Value;
using rt::ui::RealRect;
using rt::ui::Op;
using Rec = rt::ui::RecordingPresSpace;

// A GIF of one red pixel (Qt reads GIF but does not write it).
const unsigned char kGifBytes[] = {
    'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xff, 0, 0, 0, 0, 0, 0x21, 0xf9, 4, 0,
    0, 0, 0, 0, 0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3b};
const std::string kGif(reinterpret_cast<const char*>(kGifBytes), sizeof kGifBytes);

class Pictures : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    registerBitView();
    char tmpl[] = "/tmp/bitviewXXXXXX";
    dir_ = ::mkdtemp(tmpl);
    rt::sys::registerDataDirectory(rt::Text::fromUtf8(dir_ + "/"));
    da_ = area;
  }
  void TearDown() override {
    ControlsTest::TearDown();
    std::filesystem::remove_all(dir_);
  }
  // A picture file of one colour; the format comes from `format`, whatever the name says.
  Value picture(const std::string& name, int w, int h, const char* format = "PNG",
                Qt::GlobalColor c = Qt::red) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    EXPECT_TRUE(img.save(QString::fromStdString(dir_ + "/" + name), format));
    return path(name);
  }
  Value file(const std::string& name, const std::string& content) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << content;
    return path(name);
  }
  Value path(const std::string& name) { return Value(rt::Text::fromUtf8(dir_ + "/" + name)); }
  // A canvas as large as asked, standing in for a tab page.
  std::shared_ptr<rt::ui::Static> canvas(int w, int h) {
    return rt::ui::makeCreated<rt::ui::Static>(da_, nullptr, rt::ui::Point{0, 0}, rt::ui::Size{w, h});
  }
  // A created view that draws on a recording space.
  std::shared_ptr<BitView> view(const rt::ui::WindowPtr& c, std::shared_ptr<Rec>& rec) {
    auto v = std::make_shared<BitView>(c);
    rec = std::make_shared<Rec>();
    v->setPresSpace(rec);
    v->create();
    rec->ops().clear();
    return v;
  }
  static std::vector<Op> of(const Rec& r, Op::Kind k) {
    std::vector<Op> out;
    for (const auto& o : r.ops())
      if (o.kind == k) out.push_back(o);
    return out;
  }
  std::string dir_;
  std::shared_ptr<rt::ui::IWindow> da_;
};

// The rectangle between an op's two corners.
RealRect rectOf(const Op& o) { return {o.a.x, o.a.y, o.b.x, o.b.y}; }

void expectRect(const RealRect& got, const RealRect& want) {
  EXPECT_DOUBLE_EQ(got.left, want.left);
  EXPECT_DOUBLE_EQ(got.bottom, want.bottom);
  EXPECT_DOUBLE_EQ(got.right, want.right);
  EXPECT_DOUBLE_EQ(got.top, want.top);
}

// Long names too: the upper-cased name lives on the heap, and the test reads it after the call.
TEST(PictureKinds, TheNameTellsTheKindWhateverItsLength) {
  const struct {
    const char* name;
    PictureKind kind;
  } cases[] = {
      {"a.bmp", PictureKind::Bitmap},
      {"C:\\BILDER\\Trauerfeier_Kapelle_Nord.jpg", PictureKind::Bitmap},
      {"bilder/grabstein-aus-granit-poliert.Png", PictureKind::Bitmap},
      {"vorlagen/briefkopf_der_filiale_sued.emf", PictureKind::Metafile},
      {"x.MET", PictureKind::Metafile},
      {"eine_recht_lange_textdatei_ohne_bild.txt", PictureKind::None},
      {"", PictureKind::None},
  };
  for (const auto& c : cases) EXPECT_EQ(pictureKindOf(rt::Text(c.name)), c.kind) << c.name;
}

TEST_F(Pictures, BitmapsAreScaledToTheLongerSideAndCentred) {
  struct Case {
    int cw, ch, bw, bh;
    bool autoScale;
    RealRect target;
  } cases[] = {
      {400, 300, 800, 400, true, {1, 50.5, 398, 248.5}},
      {400, 300, 300, 600, true, {125.5, 1, 273.5, 298}},
      {400, 300, 100, 50, false, {150, 125, 249, 174}},
      // Wide on a flat canvas: the width decides and the top is cut off by the clip.
      {400, 100, 300, 200, true, {1, 1, 398, 398 / 1.5}},
      // Square: the height decides, then centred across.
      {400, 300, 200, 200, true, {51, 1, 348, 298}},
      // Natural size larger than the canvas: starts at 1 and is cut off.
      {100, 100, 300, 50, false, {1, 25, 300, 74}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.cw) + "x" + std::to_string(k.ch) + " " + std::to_string(k.bw) + "x" +
                 std::to_string(k.bh));
    auto c = canvas(k.cw, k.ch);
    std::shared_ptr<Rec> rec;
    auto v = view(c, rec);
    v->autoScale = k.autoScale;
    ASSERT_TRUE(v->load(picture("p.png", k.bw, k.bh)));
    v->display(std::nullopt);
    auto bitmaps = of(*rec, Op::Kind::Bitmap);
    ASSERT_EQ(bitmaps.size(), 1u);
    expectRect(rectOf(bitmaps[0]), k.target);
    ASSERT_TRUE(bitmaps[0].picture);
    EXPECT_EQ(bitmaps[0].picture->xSize(), k.bw);
    expectRect(bitViewTarget(k.cw, k.ch, k.bw, k.bh, k.autoScale), k.target);
    c->destroy();
  }
}

TEST_F(Pictures, APaintIsClippedToItsRectangleAndOutlinesTheCanvas) {
  auto c = canvas(400, 300);
  std::shared_ptr<Rec> rec;
  auto v = view(c, rec);
  ASSERT_TRUE(v->load(picture("p.png", 800, 400)));
  v->display(std::nullopt);
  const auto& ops = rec->ops();
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].kind, Op::Kind::Box);
  expectRect(rectOf(ops[0]), {0, 0, 400, 300});
  EXPECT_EQ(ops[0].mode, rt::ui::gra::Outline);
  EXPECT_EQ(ops[1].kind, Op::Kind::Bitmap);
  for (const Op& o : ops) {
    ASSERT_TRUE(o.style.clip);
    expectRect(*o.style.clip, {0, 0, 400, 300});
  }
  EXPECT_EQ(ops[0].style.areaColor, rt::ui::color::White);
  // The clip is lifted afterwards.
  rec->line({0, 0}, {1, 1});
  EXPECT_FALSE(rec->ops().back().style.clip);

  // The canvas's paint handler now belongs to the view and passes on the rectangle it gets.
  rec->ops().clear();
  c->handleEvent(rt::ui::ev::Paint, rt::ui::toValue(rt::ui::Rect{10, 20, 30, 40}), Value());
  ASSERT_FALSE(rec->ops().empty());
  ASSERT_TRUE(rec->ops()[0].style.clip);
  expectRect(*rec->ops()[0].style.clip, {9, 19, 31, 41});
  EXPECT_EQ(of(*rec, Op::Kind::Bitmap).size(), 1u);
}

TEST_F(Pictures, LoadTellsBitmapsByContainedNamesAndKeepsThePictureOnAMissingFile) {
  const Value good = picture("pic.png", 40, 20);
  struct Case {
    Value name;
    bool loaded;
    int mode;
    enum { Same, Empty, Previous } file;
  } cases[] = {
      {good, true, 1, Case::Same},
      {picture("LOGO.BMP.EMF", 30, 30, "BMP"), true, 1, Case::Same},
      {picture("Bild.jpgx", 30, 30, "JPG"), true, 1, Case::Same},
      {file("grafik.GIF", kGif), true, 1, Case::Same},
      {file("notes.txt", "Notizen"), false, 0, Case::Empty},
      {file("kaputt.png", "kein Bild"), false, 0, Case::Empty},
      // Metafiles have no reader here: the view then shows nothing.
      {file("grafik.emf", std::string("\x01\x00\x00\x00", 4)), false, 0, Case::Empty},
      {path("fehlt.png"), false, 1, Case::Previous},
      {Value(42), false, 1, Case::Previous},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name.debugString());
    auto c = canvas(200, 100);
    std::shared_ptr<Rec> rec;
    auto v = view(c, rec);
    EXPECT_TRUE(v->file.isNil());
    ASSERT_TRUE(v->load(good));
    EXPECT_EQ(v->load(k.name), k.loaded);
    EXPECT_EQ(v->mode(), k.mode);
    switch (k.file) {
      case Case::Same: EXPECT_TRUE(v->file.exactlyEquals(k.name)); break;
      case Case::Empty: EXPECT_TRUE(v->file.exactlyEquals(Value(rt::Text()))); break;
      case Case::Previous: EXPECT_TRUE(v->file.exactlyEquals(good)); break;
    }
    // What the next paint shows: the picture, or only the outline.
    v->display(std::nullopt);
    EXPECT_EQ(of(*rec, Op::Kind::Bitmap).size(), k.mode == 1 ? 1u : 0u);
    EXPECT_EQ(of(*rec, Op::Kind::Box).size(), 1u);
    c->destroy();
  }
}

TEST_F(Pictures, TheCanvasShowsThePictureBehindItsChildren) {
  auto c = canvas(200, 100);
  auto label = rt::ui::makeCreated<rt::ui::Static>(c, nullptr, rt::ui::Point{150, 70}, rt::ui::Size{40, 20});
  label->type = rt::ui::statictype::BgndRect;
  label->setColorBG(Value(static_cast<double>(rt::ui::color::Blue)));
  auto v = std::make_shared<BitView>(c);
  v->create();
  ASSERT_TRUE(v->load(picture("rot.png", 100, 100)));
  // The view asks for its first paint; the loop passes it to the canvas's handler.
  drain();
  c->invalidateRect();
  const QImage shot = c->widget()->grab().toImage();
  // A square picture on 200 x 100: 98 high, centred across from x 51 to 149.
  EXPECT_EQ(shot.pixelColor(100, 50), QColor(Qt::red));
  EXPECT_NE(shot.pixelColor(20, 50), QColor(Qt::red));
  // The child stays in front of the picture.
  EXPECT_NE(shot.pixelColor(170, 20), QColor(Qt::red));
}

TEST_F(Pictures, ProgramTextsMakeAndLoadAView) {
  auto c = canvas(400, 300);
  rt::lang::PrivateFrame pf;
  pf.declare("oPage", Value(c));
  pf.declare("cFile", picture("bild.jpg", 60, 30, "JPG"));
  pf.declare("oV");
  rt::lang::evaluate(rt::Text("oV := BitView():new(oPage)"));
  rt::lang::evaluate(rt::Text("oV:create()"));
  EXPECT_TRUE(rt::lang::evaluate(rt::Text("oV:autoScale")).logical());
  EXPECT_TRUE(rt::lang::evaluate(rt::Text("oV:load(cFile)")).logical());
  EXPECT_TRUE(rt::lang::evaluate(rt::Text("oV:file == cFile")).logical());
  EXPECT_FALSE(rt::lang::evaluate(rt::Text("oV:load(\"nirgends.bmp\")")).logical());
  // The name is the program's to change; the picture shown stays.
  rt::lang::evaluate(rt::Text("oV:file := \"anders.png\""));
  EXPECT_EQ(rt::lang::evaluate(rt::Text("oV:file")).text().toUtf8(), "anders.png");
  EXPECT_EQ(rt::lang::evaluate(rt::Text("oV")).as<BitView>()->mode(), 1);
  EXPECT_TRUE(rt::lang::evaluate(rt::Text("oV:isDerivedFrom(\"XbpStatic\")")).logical());
  EXPECT_TRUE(c->slot("paint").isBlock());
}

}  // namespace
}  // namespace sv::controls::test
