#pragma once
#include <QCoroTask>
#include <QString>

namespace tovira {

struct AppContext;

// The reloads a form starts after a save and does not wait for: the form closes at once, and the
// lists showing the caches redraw when the cache changes (CatalogueCache's signals), not after a
// guessed wait. They use only the program's context, which outlives every screen; their failure
// dialogs show over whichever screen is in front by then.

// The customers, put into the cache under their ids: a known id keeps its place, a new one goes last.
QCoro::Task<> regetcustomersapi(AppContext &app);

// The goods with a fresh search index; an empty answer leaves the cache as it was.
QCoro::Task<> regetproductsapi(AppContext &app);

// The title of the dialog shown when the device has no connection.
inline const QString noNetworkTitle = QStringLiteral("Помилка мережі");

} // namespace tovira
