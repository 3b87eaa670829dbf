#include "login/loginState.h"
#include "tour/tourEntry.h"

#include <QTest>

namespace tovira {

namespace {

// The sign-in screen with an e-mail and a password typed; gives its view, which owns the state.
QObject *showTyped(TourStage &stage) {
    auto *state = qobject_cast<LoginState *>(stage.show(ScreenId::Login));
    state->setEmail(QStringLiteral("kasa@magazyn.ua"));
    state->setPassword(QStringLiteral("secret"));
    return state->parent();
}

// Sets a property of a named object of the view.
void setOnView(QObject *view, const char *objectName, const char *property, const QVariant &value) {
    QObject *object = view->findChild<QObject *>(QLatin1String(objectName));
    QVERIFY2(object, objectName);
    QVERIFY(object->setProperty(property, value));
}

} // namespace

// The tour's back office is a closed port, so a sign-in ends at once. The busy pictures switch the
// view's own progress circles and overlay on, as the sign-in's flags do while the back office thinks.
static const TourEntries entries{
    {"login", [](TourStage &stage) { stage.show(ScreenId::Login); }, {.shows = {"Увійти", "Тестувати"}}},
    {"login-busy",
     [](TourStage &stage) {
         QObject *view = showTyped(stage);
         setOnView(view, "loginFace", "busy", true);
         setOnView(view, "testFace", "busy", true);
     },
     {.shows = {"kasa@magazyn.ua"}, .hides = {"secret"}}},
    {"login-overlay",
     [](TourStage &stage) { setOnView(showTyped(stage), "signedInOverlay", "running", true); },
     {.shows = {"kasa@magazyn.ua"}, .hides = {"secret"}}},
};

} // namespace tovira
