#pragma once
// Picture objects: bitmaps (BMP, GIF, JPG, PNG) read from a file and metafiles, which are drawn
// through a painter (painter.h).
#include <memory>

#include "rt/ui/geometry.h"
#include "rt/value/object.h"

class QImage;

namespace rt::ui {

// "XbpBitmap"
class Bitmap : public Object {
 public:
  Bitmap();
  ~Bitmap() override;
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }

  // Reads the file (a program path: drive mapping, case and confinement as for every file).
  // False when it is missing or no readable picture; the previous picture is then dropped.
  bool loadFile(const Text& name);
  bool isLoaded() const;
  int xSize() const;
  int ySize() const;
  const QImage& image() const;  // inside rt/ui

 private:
  std::unique_ptr<QImage> image_;
};

// "XbpMetafile". This build has no reader for the Windows and OS/2 metafile formats: loading
// answers false and the object stays empty, so a view shows nothing instead of garbage.
class Metafile : public Object {
 public:
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }
  bool loadFile(const Text& name);
  bool isLoaded() const { return false; }
};

}  // namespace rt::ui
