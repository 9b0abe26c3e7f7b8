/*
 * Fills a QImage owned by the picture object from a file or from a drawing made in memory, and
 * hands it out for painting. Both bitmap loaders first empty the image and note the source, so
 * after a failed load the object counts as not loaded yet still names what was asked for. The
 * class descriptors are built on first use and forward program calls to the same C++ methods.
 */
#include "rt/ui/picture.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QString>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "rt/sys/paths.h"
#include "rt/ui/binding.h"
#include "rt/value/error.h"

namespace rt::ui {

Bitmap::Bitmap() : image_(std::make_unique<QImage>()) {}
// Defined here because the header only forward-declares QImage, and unique_ptr needs the complete
// type to delete it.
Bitmap::~Bitmap() = default;

const ClassInfo& Bitmap::staticClassInfo() {
  static ClassInfo* info = [] {
    auto* c = new ClassInfo("XbpBitmap", &Object::staticClassInfo());
    c->getter<Bitmap>("xSize", [](Bitmap& b) { return b.xSize(); })
        .getter<Bitmap>("ySize", [](Bitmap& b) { return b.ySize(); });
    c->method<Bitmap>("loadFile", [](Bitmap& b, Args& a) { return b.loadFile(a[0].text()); });
    c->method<Bitmap>("loadResource", [](Bitmap& b, Args& a) { return b.loadResource(argInt(a, 0)); });
    return c;
  }();
  return *info;
}

bool Bitmap::loadFile(const Text& name) {
  *image_ = QImage();
  source_ = name;
  // Found as File() finds it: a bare name in the start directory, then in the default directory.
  std::filesystem::path p;
  // The overload with an error code answers false where the plain one would throw a filesystem
  // exception.
  std::error_code ec;
  try {
    p = rt::sys::resolvePath(name, rt::sys::Base::Start, "XbpBitmap:loadFile");
    if (!std::filesystem::is_regular_file(p, ec))
      p = rt::sys::resolvePath(name, rt::sys::Base::Default, "XbpBitmap:loadFile");
  } catch (const Error&) {
    return false;
  }
  // Tested again because p may by now hold the second candidate.
  if (!std::filesystem::is_regular_file(p, ec)) return false;
  // The content decides the format, not the name (a ".BMP" may well hold a PNG).
  QImageReader reader(QString::fromStdString(p.string()));
  reader.setDecideFormatFromContent(true);
  QImage img = reader.read();
  if (img.isNull()) return false;
  *image_ = std::move(img);
  return true;
}

namespace {
QImage copyStamp() {
  QImage img(120, 142, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  QFont f(QStringLiteral("Liberation Sans"));
  f.setBold(true);
  f.setPixelSize(38);
  p.setFont(f);
  p.setPen(Qt::black);
  // Along the diagonal from the lower-left to the upper-right corner.
  p.translate(img.width() / 2.0, img.height() / 2.0);
  // QPainter turns clockwise for positive angles, hence the minus: atan2(142, 120) is about 49.8
  // degrees, so the text rises to the right.
  p.rotate(-std::atan2(double(img.height()), double(img.width())) * 180 / M_PI);
  const QRectF box(-90, -30, 180, 60);
  p.drawText(box, Qt::AlignCenter, QStringLiteral("KOPIE"));
  return img;
}
}  // namespace

bool Bitmap::loadResource(int id) {
  *image_ = QImage();
  source_ = Text::fromUtf8("#" + std::to_string(id));
  if (id != kCopyStamp) return false;
  // Drawn at the first request only; later loads share its pixels through QImage's implicit
  // sharing.
  static const QImage stamp = copyStamp();
  *image_ = stamp;
  return true;
}

bool Bitmap::isLoaded() const { return !image_->isNull(); }
int Bitmap::xSize() const { return image_->width(); }
int Bitmap::ySize() const { return image_->height(); }
const QImage& Bitmap::image() const { return *image_; }

const ClassInfo& Metafile::staticClassInfo() {
  static ClassInfo* info = [] {
    auto* c = new ClassInfo("XbpMetafile", &Object::staticClassInfo());
    c->method<Metafile>("loadFile", [](Metafile& m, Args& a) { return m.loadFile(a[0].text()); });
    return c;
  }();
  return *info;
}

bool Metafile::loadFile(const Text&) { return false; }

}  // namespace rt::ui
