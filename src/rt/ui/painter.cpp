/*
 * Drawing goes into an image that a see-through child widget shows beneath the window's other
 * children. Each box or bitmap call gets the image from surface(), which makes the layer and the
 * image on demand, paints on it and asks the layer to update. The image is not scaled when the
 * window changes size: the layer posts a paint event, and the next surface() call starts with an
 * empty image. The paint handler must therefore be able to draw everything again.
 */
#include "rt/ui/painter.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include "rt/ui/events.h"
#include "rt/ui/picture.h"
#include "rt/ui/qtbridge.h"

namespace rt::ui {

namespace {

// The layer lies under the window's children and lets the mouse through.
class PaintLayer : public QWidget {
 public:
  explicit PaintLayer(QWidget* host, std::function<void()> askRepaint)
      : QWidget(host), askRepaint_(std::move(askRepaint)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // Lets the layer follow the host's size without the host's class knowing about it.
    host->installEventFilter(this);
    setGeometry(host->rect());
    lower();
    show();
  }
  QImage image;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == parent() && e->type() == QEvent::Resize) {
      setGeometry(static_cast<QWidget*>(o)->rect());
      lower();
      if (askRepaint_) askRepaint_();
    }
    // The event is only watched; false lets the host handle it as usual.
    return false;
  }
  void paintEvent(QPaintEvent*) override {
    if (image.isNull()) return;
    QPainter p(this);
    p.drawImage(0, 0, image);
  }

 private:
  std::function<void()> askRepaint_;
};

}  // namespace

struct WindowPainter::Impl {
  // The host is the layer's Qt parent and deletes it along with itself. QPointer then turns null,
  // which the destructor and surface() rely on.
  QPointer<PaintLayer> layer;
  std::optional<QRectF> clip;
  QColor area = Qt::white;
};

WindowPainter::WindowPainter() : impl_(std::make_unique<Impl>()) {}
WindowPainter::~WindowPainter() {
  if (impl_->layer) delete impl_->layer.data();
}

static void askRepaint(const std::weak_ptr<Window>& weak) {
  auto w = weak.lock();
  if (!w || !w->isCreated()) return;
  const Size s = w->currentSize();
  // The event is posted, so the paint handler runs later from the event loop, not inside this
  // call.
  postAppEvent(ev::Paint, toValue(Rect{0, 0, s.w, s.h}), Value(), w);
}

void WindowPainter::create(const WindowPtr& w) {
  window_ = w;
  if (w && w->widget()) askRepaint(window_);
}

QImage* WindowPainter::surface() {
  auto w = window_.lock();
  QWidget* host = w ? w->widget() : nullptr;
  if (!host) return nullptr;
  std::weak_ptr<Window> weak = window_;
  if (!impl_->layer) impl_->layer = new PaintLayer(host, [weak] { askRepaint(weak); });
  QImage& img = impl_->layer->image;
  if (img.size() != host->size()) {
    // At least one pixel each way, since QPainter cannot paint on an empty image.
    img = QImage(host->size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be filled before use.
    img.fill(Qt::transparent);
  }
  return &img;
}

namespace {
QRectF toQt(const RealRect& r, double height) {
  // Flips y: at height 100, bottom 10 and top 30 give a Qt rectangle at y 70, 20 high.
  return QRectF(r.left, height - r.top, r.right - r.left, r.top - r.bottom);
}
}  // namespace

void WindowPainter::setAreaColor(long long color) {
  // A number that yields no colour leaves the previous one in force.
  if (auto c = qtColor(color)) impl_->area = *c;
}

void WindowPainter::setClip(const std::optional<RealRect>& r) {
  QImage* img = surface();
  if (!r) {
    impl_->clip.reset();
    return;
  }
  const double h = img ? img->height() : 0;
  impl_->clip = toQt(*r, h).normalized();
  if (img) {
    QPainter p(img);
    // Painting a transparent colour in the normal mode would change nothing; Clear really erases
    // the pixels.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillRect(*impl_->clip, Qt::transparent);
  }
}

void WindowPainter::box(const RealRect& r, int mode) {
  QImage* img = surface();
  if (!img) return;
  QPainter p(img);
  if (impl_->clip) p.setClipRect(*impl_->clip);
  const QRectF q = toQt(r, img->height());
  // Filled before the outline is drawn, or the fill would cover it.
  if (mode & gra::Fill) p.fillRect(q, impl_->area);
  if (mode & gra::Outline) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen draws one pixel past the right and bottom edges, so the rectangle is shrunk
    // by one to keep the outline inside.
    p.drawRect(q.adjusted(0, 0, -1, -1));
  }
  p.end();
  impl_->layer->update();
}

void WindowPainter::drawBitmap(const Bitmap& b, const RealRect& src, const RealRect& dst, int shrinkMode) {
  QImage* img = surface();
  if (!img || !b.isLoaded()) return;
  QPainter p(img);
  if (impl_->clip) p.setClipRect(*impl_->clip);
  // Shrinking by dropping rows (mode 3 of the runtime) looks worse than smoothing: smooth always
  // except in the plain modes.
  p.setRenderHint(QPainter::SmoothPixmapTransform, shrinkMode >= 3);
  // Each rectangle is flipped by its own height: the target by the window image's, the source by
  // the bitmap's.
  p.drawImage(toQt(dst, img->height()), b.image(), toQt(src, b.ySize()));
  p.end();
  impl_->layer->update();
}

void WindowPainter::drawMetafile(const Metafile&, int) {
  // No metafile can be loaded in this build (picture.h): there is nothing to draw.
}

}  // namespace rt::ui
