// language_shots.cpp - The screenshots that switch the interface language.
#include "selftest/language_shots.h"

#include <QGuiApplication>
#include <QScreen>

#include "app/store/app_store.h"
#include "desktop/shell/pelkor_app.h"
#include "selftest/model/main_shot_steps.h"
#include "selftest/self_test_context.h"
#include "selftest/shot_writers.h"

namespace pelkor {

namespace {

// Sets the interface language in the store, leaves the window time to follow, takes the picture
// and puts the earlier language back from a copy taken before the change. The steps are chained
// through timed callbacks, so the context they hold by reference must outlive them. Without a
// primary screen the width handed to the restoring step is 0.
double mainScreenWidth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry().width() : 0;
}

}  // namespace

void i18nShot(const SelfTestContext& context, const std::string& code) {
    AppStore& store = context.store();
    const std::string previous = store.state().settings.language;
    store.edit([&](AppState& s) { s.settings.language = code; });
    context.app().workspace().announceChange(WsChange::Panels);
    context.app().menu().changed().emit();
    // The callback copies `code`, because the caller's string may be gone when the 2 s are over.
    context.after(Millis(2000),
                  [&context, code, previous] { writeI18nShot(context, code, previous); });
}

void startMainShot(const SelfTestContext& context) {
    const std::string previous = beginMainShot(context.store());
    context.runAfter("mac-main-en", Millis(3000), [&context, previous] {
        widenDockForShot(context.app().menu());
        context.runAfter("mac-main-en-wide-dock", Millis(2000), [&context, previous] {
            restoreAfterMainShot(context.app().menu(), context.store(), previous,
                                 mainScreenWidth());
            context.after(Millis(500), [&context] { context.endProcess(0); });
        });
    });
}

}  // namespace pelkor
