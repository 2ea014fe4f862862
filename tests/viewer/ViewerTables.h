// Table files for kerbaview's tests, made with the engine.
#pragma once

#include <QBuffer>
#include <QImage>
#include <string>
#include <vector>

#include "KavriInstallation.h"

namespace kerbaview::test {

using kavri::test::FieldSpec;
using kavri::test::Text;
using kavri::test::Values;
using kavri::test::WriteTable;

// The people table: Name String(40), Qty Integer, Born Date, Notes Memo, Photo Graphic.
inline std::vector<FieldSpec> PeopleFields() {
  using namespace kerba;
  return {{"Name", ftString, 40}, {"Qty", ftInteger}, {"Born", ftDate}, {"Notes", ftMemo}, {"Photo", ftGraphic}};
}

// Five people: Smith 10, adams 0, Brown 30, Clark 20, Ёжиков 5.
inline std::vector<Values> FivePeople() {
  return {
      {{"Name", Text("Smith")}, {"Qty", kerba::TVariant(10)}, {"Notes", Text("первая запись")}},
      {{"Name", Text("adams")}, {"Qty", kerba::TVariant(0)}},
      {{"Name", Text("Brown")}, {"Qty", kerba::TVariant(30)}},
      {{"Name", Text("Clark")}, {"Qty", kerba::TVariant(20)}},
      {{"Name", Text("Ёжиков")}, {"Qty", kerba::TVariant(5)}},
  };
}

// An image's bytes in a format ("PNG", "JPEG").
inline std::string PictureBytes(int width, int height, const char* format) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes.toStdString();
}

}  // namespace kerbaview::test
