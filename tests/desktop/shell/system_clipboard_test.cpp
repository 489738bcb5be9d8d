// system_clipboard_test.cpp - The application's workspace copies and pastes shapes through the
// system clipboard as the preference says, offscreen.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "desktop/model/workspace/shape_clipboard.h"
#include "desktop/shell/pelkor_app.h"
#include "desktop/ui_fixture.h"
#include "model/text/json_record.h"

namespace pelkor::test {
namespace {

// Follows shapes through copy and paste with the system clipboard switched off and on. The
// fixture's constructor leaves one selected shape, "mine" at x 10, and notes the ids present by
// then, so that pastedXs() can tell what later pastes added. putForeignShapes plays the other
// program by writing to the clipboard directly. Paste shifts shapes by the distance it is given,
// so the resulting x shows which clipboard they came from: 15 means mine, 105 the foreign one.
DesignElement square(std::string id, double x) {
    DesignElement e;
    e.id = std::move(id);
    e.x = x;
    e.y = 20;
    e.w = 10;
    e.h = 10;
    return e;
}

class SystemClipboardTest : public UiTest {
  protected:
    SystemClipboardTest() {
        open();
        store->edit([](AppState& s) { s.settings.language = "en"; });
        app = std::make_unique<PELKORApp>(*store);
        // The workspace gets its store and a project before a shape is added, as the lines below
        // add to and read the active project.
        ws().setStore(store.get());
        ws().ensureProject();
        ws().addElement(false, square("mine", 10));
        ws().setSel({"mine"});
        // Collected after "mine" is added, so the original is not counted as pasted.
        for (const DesignElement& e : store->activeProject()->elements) {
            before.insert(e.id);
        }
    }
    ~SystemClipboardTest() override {
        // The workspace lets go of the store before the application that owns it is destroyed.
        ws().setStore(nullptr);
        app.reset();
    }

    MacWS& ws() { return app->workspace(); }
    void useSystemClipboard(bool on) {
        // The preferences are saved as a whole, so one field is changed in a copy of the current
        // ones and the others keep their values.
        MacPrefsData d = app->prefs().d();
        d.sysClipboard = on;
        app->prefs().save(d);
    }
    // Another program puts shapes on the clipboard.
    void putForeignShapes(const std::vector<DesignElement>& shapes) {
        // The clipboard takes ownership in setMimeData, so the object is not deleted here.
        auto* data = new QMimeData;
        const std::string json = *encodeJsonText(shapes);
        data->setData(QString::fromLatin1(ShapeClipboard::kShapesType),
                      QByteArray(json.data(), static_cast<qsizetype>(json.size())));
        data->setText(QStringLiteral("shapes from elsewhere"));
        QGuiApplication::clipboard()->setMimeData(data);
        // Lets the news of the changed clipboard be handled before a test pastes.
        settle();
    }
    // The x of the elements added since the set-up, in project order.
    std::vector<double> pastedXs() const {
        std::vector<double> xs;
        for (const DesignElement& e : store->activeProject()->elements) {
            if (!before.contains(e.id)) {
                xs.push_back(e.x);
            }
        }
        return xs;
    }

    std::unique_ptr<PELKORApp> app;
    std::set<std::string> before;
};

TEST_F(SystemClipboardTest, WhenOffNothingIsWrittenToOrReadFromTheClipboard) {
    useSystemClipboard(false);
    // A known text serves as a witness: had copy() written to the system clipboard, it would be
    // gone.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    settle();
    ws().copy();
    settle();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasFormat(
        QString::fromLatin1(ShapeClipboard::kShapesType)));

    putForeignShapes({square("foreign", 100)});
    ws().paste(5);
    // 10 + 5 = 15. Reading the foreign shape would have given 105.
    EXPECT_EQ(pastedXs(), std::vector<double>{15}) << "the workspace's own copy of mine";
}

TEST_F(SystemClipboardTest, ShapesFromAnotherProgramArePastedOnce) {
    // The preference is not touched in this test, so it relies on the system clipboard being on by
    // default.
    ws().copy();
    settle();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("PELKOR: 1 shape(s)"));

    putForeignShapes({square("foreign", 100), square("foreign2", 150)});
    ws().paste(5);
    EXPECT_EQ(pastedXs(), (std::vector<double>{105, 155}));

    // The clipboard is not read again: the next paste takes the workspace's own clipboard.
    ws().setClipboard({square("own", 40)});
    ws().paste(5);
    // 40 + 5 = 45 is added behind the first two. Reading the system clipboard again would have
    // added 105 and 155 a second time.
    EXPECT_EQ(pastedXs(), (std::vector<double>{105, 155, 45}));
}

}  // namespace
}  // namespace pelkor::test
