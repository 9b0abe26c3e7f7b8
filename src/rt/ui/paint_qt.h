#pragma once
// Inside rt/ui and rt/print: drawing ops with QPainter on any paint device.
#include <QFont>
#include <QPainter>
#include <span>

#include "rt/ui/presspace.h"

namespace rt::ui {

// Draws ops onto a painter whose device is deviceHeight pixels high (Qt's y runs downwards).
// Pictures of ops read from text are loaded from their source once per call.
void paintOps(QPainter& p, std::span<const Op> ops, const DeviceMap& m, double deviceHeight);
// The font a description draws with at a size in device pixels: hinting and kerning off, so that
// it lays text out as measureText measures it.
QFont drawingFont(const Text& name, int pixelSize);
// The picture of a bitmap op: the one it carries, else "#1035" or the file its source names
// (nullptr when that does not load).
std::shared_ptr<const Bitmap> pictureOf(const Op& op);

}  // namespace rt::ui
