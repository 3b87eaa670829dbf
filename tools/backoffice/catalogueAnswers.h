#pragma once
#include "backoffice/outcome.h"

#include <QByteArray>
#include <QHash>

namespace tovira::backoffice {

class Database;

// The catalogue answer of an organisation: its listed goods as an array of product objects whose values
// are all texts (or null). The answer is written once and kept until the organisation's catalogue
// revision moves on (the database moves it with every change of its goods), because a large shop's
// catalogue is many megabytes of JSON and the till asks for all of it at every start.
class CatalogueAnswers {
public:
    Outcome products(const Database &db, qint64 orgId);

private:
    struct Written {
        qint64 revision = -1;
        Outcome answer = Outcome::refusal({});
    };
    QHash<qint64, Written> m_written;
};

// One product of the organisation in the shape of the catalogue's elements (listed or not); empty when
// the organisation has no such product.
QByteArray productJson(const Database &db, qint64 orgId, qint64 productId);

// The organisation's active categories in their order, as an object keyed by category id.
QByteArray categoriesJson(const Database &db, qint64 orgId);

} // namespace tovira::backoffice
