#pragma once
#include <QByteArray>
#include <QCache>
#include <QString>
#include <optional>

namespace tovira::backoffice {

class Database;

// The pictures behind the catalogue's "image" texts. A product with a picture has the image text
// "img/<product id>", which the till turns into "<image host>/img/<product id>/200". The picture is a
// tile in the colour of the product's category with a simple shape and the product's initials, drawn
// when first asked for and kept until the product's name or category changes.
class ProductPictures {
public:
    static constexpr int kSize = 200;

    explicit ProductPictures(const Database &db);

    // The product id in an address path "/img/<id>/200"; nothing for any other path or size.
    static std::optional<qint64> productOfPath(const QString &path);

    // The PNG picture of a listed product that has one; nothing otherwise.
    std::optional<QByteArray> png(qint64 productId);

private:
    const Database &m_db;
    QCache<QString, QByteArray> m_drawn;
};

// The initials drawn on a picture: the first letter of each of the first two words that have one,
// upper case ("Молоко «Галичина» 2,5%" gives "МГ").
QString pictureInitials(const QString &name);

} // namespace tovira::backoffice
