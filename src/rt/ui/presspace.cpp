#include "rt/ui/presspace.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "rt/ui/binding.h"
#include "rt/ui/internal.h"
#include "rt/ui/painter_space.h"
#include "rt/ui/qtbridge.h"
#include "rt/ui/widgets.h"
#include "rt/ui/window.h"

namespace rt::ui {

const ClassInfo& PresSpace::staticClassInfo() {
  static ClassInfo* info = [] {
    auto* c = new ClassInfo("XbpPresSpace", &Object::staticClassInfo());
    using P = PresSpace;
    c->method<P>("box", [](P& p, Args& a) { p.box(pointFrom(a[0]), pointFrom(a[1]), argInt(a, 2, gra::Outline)); return true; });
    c->method<P>("line", [](P& p, Args& a) { p.line(pointFrom(a[0]), pointFrom(a[1])); return true; });
    c->method<P>("stringAt", [](P& p, Args& a) { p.string(pointFrom(a[0]), a[1].text()); return true; });
    c->method<P>("textExtent", [](P& p, Args& a) { return toValue(p.textExtent(a[0].text())); });
    c->method<P>("setFont", [](P& p, Args& a) { return p.setFont(a[0].text()); });
    c->method<P>("setClip", [](P& p, Args& a) {
      if (a.given(0)) p.setClip(rectFrom(a[0]));
      else p.setClip(std::nullopt);
      return true;
    });
    c->method<P>("bitmap", [](P& p, Args& a) { return p.bitmap(a[0].text().toUtf8(), rectFrom(a[1])); });
    c->method<P>("erase", [](P& p, Args&) { p.erase(); return true; });
    return c;
  }();
  return *info;
}

bool PresSpace::setFont(const Text& name) {
  if (!parseFontName(name).valid) return false;
  font_ = name;
  return true;
}

// ---------------------------------------------------------------- painter space

PainterPresSpace::PainterPresSpace(std::function<QPaintDevice*()> device, double pixelsPerUnit, double heightUnits)
    : device_(std::move(device)), scale_(pixelsPerUnit), height_(heightUnits) {}

QPointF PainterPresSpace::toDevice(Point p) const { return {p.x * scale_, (height_ - p.y) * scale_}; }

QFont PainterPresSpace::qfont() const {
  QFont f = qtFont(font_).value_or(QFont(QStringLiteral("Liberation Sans"), 8));
  return f;
}

void PainterPresSpace::begin(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing, false);
  if (clip_) {
    const QPointF a = toDevice({clip_->left, clip_->top}), b = toDevice({clip_->right, clip_->bottom});
    p.setClipRect(QRectF(a, b).normalized());
  }
}

void PainterPresSpace::box(Point a, Point b, int fill) {
  QPaintDevice* d = device_();
  if (!d) return;
  QPainter p(d);
  begin(p);
  const QRectF r = QRectF(toDevice(a), toDevice(b)).normalized();
  if (fill & gra::Fill) {
    if (auto c = qtColor(area_.color)) {
      const Qt::BrushStyle style = area_.pattern == gra::PatternHalftone ? Qt::Dense4Pattern
                                   : area_.pattern == gra::PatternNone   ? Qt::NoBrush
                                                                         : Qt::SolidPattern;
      p.fillRect(r, QBrush(*c, style));
    }
  }
  if (fill & gra::Outline) {
    QPen pen(qtColor(line_.color).value_or(Qt::black));
    pen.setWidthF(std::max(1.0, line_.width * scale_));
    p.setPen(pen);
    p.drawRect(r.adjusted(0, 0, -1, -1));
  }
  p.end();
  drawn();
}

void PainterPresSpace::line(Point a, Point b) {
  QPaintDevice* d = device_();
  if (!d) return;
  QPainter p(d);
  begin(p);
  QPen pen(qtColor(line_.color).value_or(Qt::black));
  pen.setWidthF(std::max(1.0, line_.width * scale_));
  p.setPen(pen);
  p.drawLine(toDevice(a), toDevice(b));
  p.end();
  drawn();
}

void PainterPresSpace::string(Point at, const Text& t) {
  QPaintDevice* d = device_();
  if (!d) return;
  QPainter p(d);
  begin(p);
  QFont f = qfont();
  p.setFont(f);
  const QFontMetricsF fm(f, d);
  const QString s = toQ(t);
  QPointF base = toDevice(at);
  const double w = fm.horizontalAdvance(s);
  if (string_.hAlign == gra::HCenter) base.rx() -= w / 2;
  if (string_.hAlign == gra::HRight) base.rx() -= w;
  if (string_.vAlign == gra::VBottom) base.ry() -= fm.descent();
  if (string_.vAlign == gra::VTop) base.ry() += fm.ascent();
  if (string_.vAlign == gra::VHalf) base.ry() += (fm.ascent() - fm.descent()) / 2;
  p.setPen(qtColor(string_.color).value_or(Qt::black));
  p.drawText(base, s);
  p.end();
  drawn();
}

Size PainterPresSpace::textExtent(const Text& t) {
  QPaintDevice* d = device_();
  const QFontMetricsF fm = d ? QFontMetricsF(qfont(), d) : QFontMetricsF(qfont());
  const double w = fm.horizontalAdvance(toQ(t)), h = fm.ascent() + fm.descent();
  return {int(w / scale_ + 0.5), int(h / scale_ + 0.5)};
}

void PainterPresSpace::setClip(std::optional<Rect> r) { clip_ = r; }

bool PainterPresSpace::bitmap(const std::string& file, const Rect& target) {
  QImage img(QString::fromStdString(file));
  QPaintDevice* d = device_();
  if (img.isNull() || !d) return false;
  QPainter p(d);
  begin(p);
  p.drawImage(QRectF(toDevice({target.left, target.top}), toDevice({target.right, target.bottom})).normalized(), img);
  p.end();
  drawn();
  return true;
}

// ---------------------------------------------------------------- window space

namespace {

// Draws into an image the window's widget shows; the image grows with the window.
class WindowPresSpace : public PainterPresSpace {
 public:
  explicit WindowPresSpace(const std::shared_ptr<Window>& w)
      : PainterPresSpace([this] { return canvas(); }, 1.0, w->currentSize().h), win_(w) {}

  void erase() override {
    if (!image_->isNull()) image_->fill(Qt::transparent);
    drawn();
  }

 protected:
  void drawn() override {
    if (auto w = win_.lock()) w->invalidateRect();
  }

 private:
  QImage* canvas() {
    auto w = win_.lock();
    if (!w || !w->widget()) return nullptr;
    const Size s = w->currentSize();
    setHeight(s.h);
    if (image_->width() < s.w || image_->height() != s.h) {
      QImage next(std::max(1, s.w), std::max(1, s.h), QImage::Format_ARGB32_Premultiplied);
      next.fill(Qt::transparent);
      if (!image_->isNull()) {
        // Keep what was drawn at its distance from the bottom edge.
        QPainter p(&next);
        p.drawImage(0, s.h - image_->height(), *image_);
      }
      *image_ = std::move(next);
    }
    if (auto* host = dynamic_cast<HostWidget*>(w->widget()); host && host != hooked_) {
      hooked_ = host;
      host->extraPaint = [img = image_](QPainter& p, const QRect&) { p.drawImage(0, 0, *img); };
    }
    return image_.get();
  }

  std::weak_ptr<Window> win_;
  std::shared_ptr<QImage> image_ = std::make_shared<QImage>();
  QPointer<HostWidget> hooked_;
};

}  // namespace

std::shared_ptr<PresSpace> windowPresSpace(const std::shared_ptr<Window>& w) {
  return std::make_shared<WindowPresSpace>(w);
}

}  // namespace rt::ui
