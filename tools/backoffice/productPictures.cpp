/*
 * Draws a product's PNG tile on request and keeps finished tiles in memory. productOfPath turns an
 * address path into a product id; png looks that product up, takes the colour from its category's
 * position, the shape from its id and the letters from its name, and draws the tile unless the
 * same one is kept. The cache key holds the id, colour and initials, so a renamed or recoloured
 * product gets a new key and its old tile is simply no longer asked for.
 */
#include "backoffice/productPictures.h"

#include "backoffice/database.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSqlQuery>

namespace tovira::backoffice {

namespace {

constexpr int kKeptPictures = 512;

const QRgb kPalette[] = {0xffe57373, 0xff64b5f6, 0xff81c784, 0xffffb74d,
                         0xffba68c8, 0xff4db6ac, 0xfff06292, 0xffa1887f};

enum class Shape { Circle, Diamond, Triangle, Square };

struct PictureLook {
    QColor colour;
    Shape shape;
    QString initials;
};

QPainterPath shapePath(Shape shape, const QRectF &box) {
    QPainterPath path;
    const QPointF c = box.center();
    switch (shape) {
    case Shape::Circle:
        path.addEllipse(box);
        break;
    case Shape::Diamond:
        path.moveTo(c.x(), box.top());
        path.lineTo(box.right(), c.y());
        path.lineTo(c.x(), box.bottom());
        path.lineTo(box.left(), c.y());
        path.closeSubpath();
        break;
    case Shape::Triangle:
        path.moveTo(c.x(), box.top());
        path.lineTo(box.right(), box.bottom());
        path.lineTo(box.left(), box.bottom());
        path.closeSubpath();
        break;
    case Shape::Square:
        path.addRoundedRect(box, box.width() / 6, box.height() / 6);
        break;
    }
    return path;
}

// Fonts need a GUI application (the office runs one on the offscreen platform); without one the
// picture keeps its tile and shape and goes without letters.
bool canDrawText() {
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

// The letters are 36% of the tile's height, 72 pixels on a 200 pixel tile. The translucent dark
// copy goes down first, shifted by 2 and 3 pixels, so that the white letters lie over their own
// shadow.
void drawInitials(QPainter &painter, const QString &initials, const QRectF &area) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(int(area.height() * 0.36));
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 0, 60));
    painter.drawText(area.translated(2, 3), Qt::AlignCenter, initials);
    painter.setPen(Qt::white);
    painter.drawText(area, Qt::AlignCenter, initials);
}

QImage drawPicture(const PictureLook &look) {
    QImage image(ProductPictures::kSize, ProductPictures::kSize, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(image.rect());
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0, look.colour.lighter(115));
    gradient.setColorAt(1, look.colour.darker(115));
    // A new QImage holds undefined pixels; this opaque fill covers the whole tile, so no separate
    // clearing is needed.
    painter.fillRect(area, gradient);
    // On a 200 pixel tile the margin is 40, which leaves the shape a centred box of 120 by 120.
    const qreal margin = area.width() * 0.2;
    painter.fillPath(shapePath(look.shape, area.adjusted(margin, margin, -margin, -margin)),
                     QColor(255, 255, 255, 70));
    if (canDrawText())
        drawInitials(painter, look.initials, area);
    painter.end();
    return image;
}

QByteArray pngBytes(const QImage &image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

QString pictureInitials(const QString &name) {
    QString initials;
    for (const QString &word : name.split(u' ', Qt::SkipEmptyParts)) {
        const auto letter = std::find_if(word.begin(), word.end(), [](QChar c) { return c.isLetter(); });
        if (letter != word.end())
            initials += letter->toUpper();
        if (initials.size() == 2)
            break;
    }
    return initials;
}

// Holds a reference to db, which must outlive this object. The cache limit counts pictures,
// because png inserts them with QCache's default cost of 1.
ProductPictures::ProductPictures(const Database &db)
    : m_db(db)
    , m_drawn(kKeptPictures) {}

std::optional<qint64> ProductPictures::productOfPath(const QString &path) {
    // Eighteen digits fit a qint64, so the conversion below cannot overflow, and barring a leading
    // zero leaves one spelling per id.
    static const QRegularExpression pattern(QStringLiteral("^/img/([1-9][0-9]{0,17})/%1$").arg(kSize));
    const auto match = pattern.match(path);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toLongLong();
}

std::optional<QByteArray> ProductPictures::png(qint64 productId) {
    // The query runs before the cache is consulted, so a product that is delisted or loses its
    // picture stops being served at once, even while its tile is kept.
    QSqlQuery query = m_db.run(QStringLiteral("SELECT p.name, c.position FROM products p"
                                              " JOIN categories c ON c.id = p.category_id"
                                              " WHERE p.id = ? AND p.has_picture = 1 AND p.status = '1'"),
                               {productId});
    if (!query.next())
        return std::nullopt;
    const QString name = query.value(0).toString();
    const int position = query.value(1).toInt();
    // Position 9 takes palette entry 1 (9 % 8), and the unsigned cast keeps a negative position
    // inside the palette. Product 13 gets the diamond (13 % 4 = 1), so the order of Shape's values
    // matters.
    const PictureLook look{QColor::fromRgba(kPalette[std::size_t(position) % std::size(kPalette)]),
                           Shape(productId % 4), pictureInitials(name)};
    const QString key = QStringLiteral("%1|%2|%3").arg(productId).arg(look.colour.rgba()).arg(look.initials);
    if (const QByteArray *kept = m_drawn.object(key))
        return *kept;
    const QByteArray bytes = pngBytes(drawPicture(look));
    // The cache owns the new object and may delete it on a later insert, so callers are given a
    // copy.
    m_drawn.insert(key, new QByteArray(bytes));
    return bytes;
}

} // namespace tovira::backoffice
