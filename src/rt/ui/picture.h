#pragma once
// Picture objects: bitmaps (BMP, GIF, JPG, PNG) read from a file or made by the program (its
// resources), and metafiles; presentation spaces draw them (presspace.h).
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
  // The program's own pictures: 1035, the copy stamp ("KOPIE" black on white, 120 x 142, written
  // diagonally upwards from the lower left). False for any other number.
  bool loadResource(int id);
  bool isLoaded() const;
  // Where the picture came from: the file name as given, "#1035" for a resource; empty before.
  const Text& source() const { return source_; }
  int xSize() const;
  int ySize() const;
  const QImage& image() const;  // inside rt/ui

 private:
  std::unique_ptr<QImage> image_;
  Text source_;
};

// Resource number of the copy stamp.
constexpr int kCopyStamp = 1035;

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
