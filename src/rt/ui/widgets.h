#pragma once
// Inside rt/ui only: the plain widget of windows that have no Qt control of their own (windows,
// drawing areas, areas). It paints what presentation spaces drew on the window.
#include <QPainter>
#include <QWidget>
#include <functional>

namespace rt::ui {

class HostWidget : public QWidget {
 public:
  explicit HostWidget(QWidget* parent) : QWidget(parent) {}
  std::function<void(QPainter&, const QRect&)> extraPaint;
  std::function<void(const QSize&)> onResize;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
};

}  // namespace rt::ui
