// Draws the window icon of velmora, two overlapping worksheets with a check mark, and writes it as
// an .ico file with 16, 32, 48 and 256 pixel images: the small ones as 32-bit bitmaps with alpha,
// the large one as PNG, as desktop icon files usually carry them. With --png it writes the same
// images as PNG files laid out as the hicolor icon theme wants them (the installed icons).
//
// Usage: velmora_make_icon <output.ico>   (the project keeps the result in resources/icon.ico)
//        velmora_make_icon --png <folder>  (writes <folder>/<size>x<size>/apps/velmora.png)
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// One worksheet: a white page with a coloured heading band and grid lines.
void draw_sheet(QPainter& painter, const QRectF& page, const QColor& paper, const QColor& band,
                const QColor& edge, bool grid) {
  QPainterPath outline;
  outline.addRoundedRect(page, 14, 14);
  painter.fillPath(outline, paper);
  painter.save();
  painter.setClipPath(outline);
  painter.fillRect(QRectF(page.left(), page.top(), page.width(), 38), band);
  if (grid) {
    painter.setPen(QPen(QColor(0xB4, 0xC3, 0xD0), 5));
    for (double y = page.top() + 38 + 30; y < page.bottom() - 8; y += 30) {
      painter.drawLine(QPointF(page.left(), y), QPointF(page.right(), y));
    }
    const double x = page.left() + page.width() * 0.42;
    painter.drawLine(QPointF(x, page.top() + 38), QPointF(x, page.bottom()));
  }
  painter.restore();
  painter.setPen(QPen(edge, 9));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(outline);
}

QImage draw_icon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 256.0, size / 256.0);
  const bool detailed = size >= 32;

  draw_sheet(painter, QRectF(22, 14, 142, 178), QColor(0xE3, 0xEC, 0xF7), QColor(0x7F, 0x9C, 0xC4),
             QColor(0x3F, 0x5F, 0x8F), detailed);
  draw_sheet(painter, QRectF(74, 56, 142, 178), QColor(0xFF, 0xFF, 0xFF), QColor(0x3C, 0x8D, 0x5A),
             QColor(0x2A, 0x4F, 0x7A), detailed);

  // The check mark on a round badge over the front sheet's lower right corner.
  const QPointF centre(190, 196);
  painter.setPen(QPen(Qt::white, 10));
  painter.setBrush(QColor(0x23, 0x9B, 0x4B));
  painter.drawEllipse(centre, 56, 56);
  QPen tick(Qt::white, size >= 32 ? 20 : 26, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(tick);
  QPainterPath mark;
  mark.moveTo(162, 198);
  mark.lineTo(183, 220);
  mark.lineTo(220, 173);
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(mark);
  painter.end();
  return image.convertToFormat(QImage::Format_ARGB32);
}

void put16(QByteArray& out, unsigned value) {
  out.append(static_cast<char>(value & 0xFF));
  out.append(static_cast<char>((value >> 8) & 0xFF));
}

void put32(QByteArray& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

// A 32-bit device-independent bitmap as .ico stores it: double height, rows bottom up, then the
// one-bit transparency mask.
QByteArray bitmap_entry(const QImage& image) {
  const int size = image.width();
  QByteArray out;
  put32(out, 40);
  put32(out, static_cast<std::uint32_t>(size));
  put32(out, static_cast<std::uint32_t>(size * 2));
  put16(out, 1);
  put16(out, 32);
  put32(out, 0);
  const int mask_row_bytes = ((size + 31) / 32) * 4;
  put32(out, static_cast<std::uint32_t>(size * size * 4 + mask_row_bytes * size));
  for (int i = 0; i < 4; ++i) put32(out, 0);
  for (int y = size - 1; y >= 0; --y) {
    for (int x = 0; x < size; ++x) {
      const QRgb pixel = image.pixel(x, y);
      out.append(static_cast<char>(qBlue(pixel)));
      out.append(static_cast<char>(qGreen(pixel)));
      out.append(static_cast<char>(qRed(pixel)));
      out.append(static_cast<char>(qAlpha(pixel)));
    }
  }
  for (int y = size - 1; y >= 0; --y) {
    QByteArray row(mask_row_bytes, '\0');
    for (int x = 0; x < size; ++x) {
      if (qAlpha(image.pixel(x, y)) == 0)
        row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
    }
    out.append(row);
  }
  return out;
}

QByteArray png_entry(const QImage& image) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return out;
}

// The sizes desktops ask for: menus, panels, dialogs and large views.
constexpr std::array<int, 4> kSizes = {16, 32, 48, 256};

int write_ico(const char* path) {
  std::vector<QByteArray> images;
  for (const int size : kSizes) {
    const QImage image = draw_icon(size);
    images.push_back(size >= 256 ? png_entry(image) : bitmap_entry(image));
  }

  QByteArray file;
  put16(file, 0);
  put16(file, 1);  // icon
  put16(file, static_cast<unsigned>(kSizes.size()));
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * kSizes.size());
  for (std::size_t i = 0; i < kSizes.size(); ++i) {
    const int size = kSizes[i];
    file.append(static_cast<char>(size >= 256 ? 0 : size));  // 0 stands for 256
    file.append(static_cast<char>(size >= 256 ? 0 : size));
    file.append('\0');  // no palette
    file.append('\0');
    put16(file, 1);   // planes
    put16(file, 32);  // bits per pixel
    put32(file, static_cast<std::uint32_t>(images[i].size()));
    put32(file, offset);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const QByteArray& image : images) file.append(image);

  QFile output(QString::fromLocal8Bit(path));
  if (!output.open(QIODevice::WriteOnly) || output.write(file) != file.size()) {
    std::fprintf(stderr, "velmora_make_icon: cannot write %s\n", path);
    return 1;
  }
  return 0;
}

// One PNG per size, where an icon theme looks for an application's icon.
int write_theme_pngs(const char* folder) {
  const QDir root(QString::fromLocal8Bit(folder));
  for (const int size : kSizes) {
    const QString relative = QStringLiteral("%1x%1/apps").arg(size);
    const QString path = root.filePath(relative + QStringLiteral("/velmora.png"));
    if (!root.mkpath(relative) || !draw_icon(size).save(path, "PNG")) {
      std::fprintf(stderr, "velmora_make_icon: cannot write %s\n", path.toLocal8Bit().constData());
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--png") != 0) return write_ico(argv[1]);
  if (argc == 3 && std::strcmp(argv[1], "--png") == 0) return write_theme_pngs(argv[2]);
  std::fprintf(stderr, "usage: %s <output.ico>\n       %s --png <folder>\n", argv[0], argv[0]);
  return 2;
}
