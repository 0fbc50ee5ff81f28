// SPDX-License-Identifier: GPL-3.0-or-later
// Draws Dwellmark's pictures into PNG files at build time: the five tray images (a monitor,
// then the monitor with a tall or short green arrow up or red arrow down), each at 16 and 32
// pixels, and the program picture at the sizes the window and the desktop menu ask for.
//
// Usage: make_pictures <output folder>
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRadialGradient>
#include <QString>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Every picture is drawn on a square of `units` design units and scaled to its pixel size,
// so the 16-pixel tray images and their 32-pixel versions share one drawing.
QImage render(int pixels, double units, const std::function<void(QPainter&)>& draw)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(pixels / units, pixels / units);
    draw(painter);
    painter.end();
    return image;
}

// The tray monitor on a 16-unit square: bezel, blue screen with a sheen, neck and foot.
void drawTrayMonitor(QPainter& p)
{
    const QColor bezel(0x33, 0x3b, 0x47);
    p.setPen(Qt::NoPen);
    p.setBrush(bezel);
    p.drawRoundedRect(QRectF(0.5, 1.5, 12.0, 9.5), 1.2, 1.2);
    QLinearGradient screen(0, 2.5, 0, 10);
    screen.setColorAt(0.0, QColor(0x8c, 0xc8, 0xf5));
    screen.setColorAt(0.5, QColor(0x3d, 0x8c, 0xd8));
    screen.setColorAt(1.0, QColor(0x1c, 0x5a, 0xa6));
    p.setBrush(screen);
    p.drawRect(QRectF(1.7, 2.7, 9.6, 7.1));
    // The glossy sheen across the upper half of the screen.
    QPainterPath sheen;
    sheen.moveTo(1.7, 2.7);
    sheen.lineTo(11.3, 2.7);
    sheen.lineTo(11.3, 4.6);
    sheen.cubicTo(8.0, 5.6, 5.0, 6.0, 1.7, 6.2);
    sheen.closeSubpath();
    p.setBrush(QColor(255, 255, 255, 70));
    p.drawPath(sheen);
    p.setBrush(bezel);
    p.drawRect(QRectF(5.3, 11.0, 2.4, 2.0));
    p.drawRoundedRect(QRectF(2.8, 12.8, 7.4, 1.8), 0.8, 0.8);
}

// An arrow on the right of the tray monitor. `top` and `bottom` are its ends on the
// 16-unit square; `up` puts the head at the top.
void drawTrayArrow(QPainter& p, double top, double bottom, bool up, const QColor& fill,
                   const QColor& outline)
{
    const double left = 8.6;
    const double right = 15.4;
    const double middle = (left + right) / 2.0;
    const double shaftHalf = 1.35;
    const double headLength = std::min(4.6, (bottom - top) * 0.6);
    QPainterPath arrow;
    if (up) {
        const double neck = top + headLength;
        arrow.moveTo(middle, top);
        arrow.lineTo(right, neck);
        arrow.lineTo(middle + shaftHalf, neck);
        arrow.lineTo(middle + shaftHalf, bottom);
        arrow.lineTo(middle - shaftHalf, bottom);
        arrow.lineTo(middle - shaftHalf, neck);
        arrow.lineTo(left, neck);
    } else {
        const double neck = bottom - headLength;
        arrow.moveTo(middle, bottom);
        arrow.lineTo(right, neck);
        arrow.lineTo(middle + shaftHalf, neck);
        arrow.lineTo(middle + shaftHalf, top);
        arrow.lineTo(middle - shaftHalf, top);
        arrow.lineTo(middle - shaftHalf, neck);
        arrow.lineTo(left, neck);
    }
    arrow.closeSubpath();
    QLinearGradient shade(left, 0, right, 0);
    shade.setColorAt(0.0, fill.lighter(135));
    shade.setColorAt(1.0, fill);
    p.setPen(QPen(outline, 0.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(shade);
    p.drawPath(arrow);
}

const QColor kGreen(0x2e, 0xb8, 0x45);
const QColor kGreenOutline(0x14, 0x5e, 0x22);
const QColor kRed(0xe2, 0x3a, 0x2c);
const QColor kRedOutline(0x7c, 0x16, 0x0e);

// Index 0 to 4 of the tray image list.
void drawTrayImage(QPainter& p, int index)
{
    drawTrayMonitor(p);
    switch (index) {
        case 1:
            drawTrayArrow(p, 0.6, 15.4, true, kGreen, kGreenOutline);
            break;
        case 2:
            drawTrayArrow(p, 7.4, 15.4, true, kGreen, kGreenOutline);
            break;
        case 3:
            drawTrayArrow(p, 0.6, 15.4, false, kRed, kRedOutline);
            break;
        case 4:
            drawTrayArrow(p, 7.4, 15.4, false, kRed, kRedOutline);
            break;
        default:
            break;
    }
}

// The program picture on a 32-unit square: the monitor with a clock face on its screen and a
// green arrow, for time that counts.
void drawProgramPicture(QPainter& p)
{
    const QColor bezel(0x2f, 0x37, 0x42);
    p.setPen(Qt::NoPen);
    QLinearGradient frame(0, 2, 0, 24);
    frame.setColorAt(0.0, QColor(0x55, 0x60, 0x6e));
    frame.setColorAt(1.0, bezel);
    p.setBrush(frame);
    p.drawRoundedRect(QRectF(1.0, 2.5, 30.0, 21.0), 2.4, 2.4);
    QLinearGradient screen(0, 4.5, 0, 21.5);
    screen.setColorAt(0.0, QColor(0x94, 0xcd, 0xf7));
    screen.setColorAt(0.55, QColor(0x3b, 0x8a, 0xd6));
    screen.setColorAt(1.0, QColor(0x17, 0x4f, 0x99));
    p.setBrush(screen);
    p.drawRoundedRect(QRectF(3.0, 4.5, 26.0, 17.0), 0.8, 0.8);
    QPainterPath sheen;
    sheen.moveTo(3.0, 4.5);
    sheen.lineTo(29.0, 4.5);
    sheen.lineTo(29.0, 8.5);
    sheen.cubicTo(20.0, 11.0, 12.0, 12.0, 3.0, 12.5);
    sheen.closeSubpath();
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawPath(sheen);

    // Neck and foot.
    QLinearGradient stand(0, 23, 0, 30);
    stand.setColorAt(0.0, QColor(0x48, 0x52, 0x5f));
    stand.setColorAt(1.0, bezel);
    p.setBrush(stand);
    p.drawRect(QRectF(13.0, 23.5, 6.0, 3.5));
    p.drawRoundedRect(QRectF(7.5, 26.5, 17.0, 3.5), 1.5, 1.5);

    // Clock face.
    const QPointF centre(13.0, 13.0);
    QRadialGradient face(centre + QPointF(-1.5, -1.5), 7.5);
    face.setColorAt(0.0, QColor(0xff, 0xff, 0xff));
    face.setColorAt(1.0, QColor(0xe4, 0xea, 0xf2));
    p.setPen(QPen(QColor(0x1b, 0x3f, 0x6e), 1.0));
    p.setBrush(face);
    p.drawEllipse(centre, 6.3, 6.3);
    p.setPen(QPen(QColor(0x1b, 0x3f, 0x6e), 0.7, Qt::SolidLine, Qt::RoundCap));
    for (int hour = 0; hour < 12; hour += 3) {
        const double angle = hour * M_PI / 6.0;
        const QPointF direction(std::sin(angle), -std::cos(angle));
        p.drawLine(centre + direction * 4.6, centre + direction * 5.5);
    }
    p.setPen(QPen(QColor(0x22, 0x2a, 0x33), 1.3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre, centre + QPointF(0.0, -4.3));  // minute hand at twelve
    p.drawLine(centre, centre + QPointF(3.0, 1.2));   // hour hand past four
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xd2, 0x3a, 0x2c));
    p.drawEllipse(centre, 0.9, 0.9);

    // A green arrow up beside the clock.
    p.save();
    p.translate(16.0, 3.2);
    p.scale(0.95, 0.95);
    drawTrayArrow(p, 3.0, 17.0, true, kGreen, kGreenOutline);
    p.restore();
}

// The program's icon for Windows (Explorer, the taskbar, "Installed apps"): one file of the
// PNG pictures, each its own entry, as Windows Vista and later read them.
bool saveIcon(const std::vector<QByteArray>& pngs, const std::vector<int>& sizes,
              const QString& path)
{
    QByteArray icon;
    const auto put16 = [&icon](int value) {
        icon.append(static_cast<char>(value & 0xFF));
        icon.append(static_cast<char>((value >> 8) & 0xFF));
    };
    const auto put32 = [&](qint64 value) {
        put16(static_cast<int>(value & 0xFFFF));
        put16(static_cast<int>((value >> 16) & 0xFFFF));
    };
    put16(0);  // reserved
    put16(1);  // an icon
    put16(static_cast<int>(pngs.size()));
    qint64 offset = 6 + 16 * static_cast<qint64>(pngs.size());
    for (std::size_t i = 0; i < pngs.size(); ++i) {
        // 256 is written as 0.
        icon.append(static_cast<char>(sizes[i] & 0xFF));
        icon.append(static_cast<char>(sizes[i] & 0xFF));
        icon.append('\0');  // no palette
        icon.append('\0');
        put16(1);   // planes
        put16(32);  // bits per pixel
        put32(pngs[i].size());
        put32(offset);
        offset += pngs[i].size();
    }
    for (const QByteArray& png : pngs) icon.append(png);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(icon) == icon.size() && file.flush()) {
        return true;
    }
    std::fprintf(stderr, "make_pictures: cannot write %s\n", qPrintable(path));
    return false;
}

bool save(const QImage& image, const QString& path)
{
    if (image.save(path, "PNG")) return true;
    std::fprintf(stderr, "make_pictures: cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pictures <output folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "make_pictures: cannot create %s\n", argv[1]);
        return 1;
    }
    bool ok = true;
    for (int index = 0; index < 5; ++index) {
        const auto draw = [index](QPainter& p) { drawTrayImage(p, index); };
        ok &= save(render(16, 16.0, draw), folder + QStringLiteral("/tray%1.png").arg(index));
        ok &= save(render(32, 16.0, draw), folder + QStringLiteral("/tray%1@2x.png").arg(index));
    }
    std::vector<QByteArray> iconImages;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const QImage picture = render(size, 32.0, drawProgramPicture);
        ok &= save(picture, folder + QStringLiteral("/dwellmark-%1.png").arg(size));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ok &= picture.save(&buffer, "PNG");
        iconImages.push_back(png);
    }
    ok &=
        saveIcon(iconImages, {16, 32, 48, 64, 128, 256}, folder + QStringLiteral("/dwellmark.ico"));
    return ok ? 0 : 1;
}
