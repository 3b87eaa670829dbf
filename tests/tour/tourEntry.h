#pragma once
#include "fixtures/appFixture.h"
#include "platform/screenId.h"
#include "settings/settings.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <utility>

class QQuickItem;
class QQuickWindow;

namespace tovira {

class Shell;
namespace backoffice {
class BackOfficeServer;
}

// The local back office with its demo shop, in-process for the whole tour (started at first use).
backoffice::BackOfficeServer &demoBackOffice();

// What an entry of the tour sets up before its picture is taken. Screens are shown on the real
// main window with the real dialogs; their own moves go to app.navigator, which only records them.
class TourStage {
public:
    TourStage(AppFixture &app, AppContext &context, Shell &shell)
        : app(app)
        , context(context)
        , m_shell(shell) {}

    // The fixture the screens are built with: fill config, preferences and connectivity first.
    AppFixture &app;
    // What the screens are built with: the fixture's seams, the real navigator and dialogs, and a
    // sale journal and card ledger of the entry's own.
    AppContext &context;

    // Shows the screen as the only one on the stack and gives its state.
    QObject *show(ScreenId id, const QVariant &args = {});
    // Shows a QML file of the tests over the window, for components that are not screens.
    QQuickItem *showFile(const QString &path);
    // The dialogs over the window.
    Dialogs &dialogs();
    QQuickWindow *window() const;

private:
    Shell &m_shell;
};

// What an entry's picture must show, read from its texts (NAME.txt): each of `shows` inside one
// shown text, none of `hides` anywhere. `dialog`: the texts the message box that belongs over the
// screen holds (its title and message); empty: no message box may be open, as an error where none
// belongs would otherwise pass for a picture of the screen.
struct TourSees {
    QStringList shows;
    QStringList dialog = {};
    QStringList hides = {};
};

// One picture: NAME.png and NAME.txt in the tour's folder.
struct TourEntry {
    TourEntry(QString name, std::function<void(TourStage &)> stage, TourSees sees, QSize size = {400, 780},
              std::function<Settings()> settings = {})
        : name(std::move(name))
        , stage(std::move(stage))
        , sees(std::move(sees))
        , size(size)
        , settings(std::move(settings)) {}

    QString name;
    std::function<void(TourStage &)> stage;
    TourSees sees;
    QSize size;
    // The settings the entry's program runs with, made before it starts (a back office of its own,
    // say); none: every host closed.
    std::function<Settings()> settings;
};

// A screen's entries, registered once at start-up; one file a screen under entries/:
//     static const TourEntries entries{
//         {"start", [](TourStage &s) { s.show(ScreenId::Start); }, {.shows = {"Увійти"}}}};
struct TourEntries {
    TourEntries(std::initializer_list<TourEntry> entries);
};

const QList<TourEntry> &tourEntries();

// A text that is no screen (a printed receipt, say), written as NAME.txt beside the pictures; it
// must hold each of `holds`.
struct TourText {
    QString name;
    std::function<QString()> make;
    QStringList holds;
};

// Registered like TourEntries, from a file under entries/.
struct TourTexts {
    TourTexts(std::initializer_list<TourText> texts);
};

const QList<TourText> &tourTexts();

} // namespace tovira
