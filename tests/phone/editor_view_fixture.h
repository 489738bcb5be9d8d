// editor_view_fixture.h - The phone editor screen over a store on virtual time, offscreen, with
// helpers to click its named children and to keep screenshots.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "desktop/shot_file.h"
#include "desktop/style/theme_palette.h"
#include "desktop/ui_fixture.h"
#include "phone/editor/editor_canvas.h"
#include "phone/editor/editor_view.h"

namespace pelkor::test {

class EditorViewTest : public UiTest {
  protected:
    EditorViewTest() { open(); }
    ~EditorViewTest() override {
        view.reset();
        applyInterfaceStyle(InterfaceStyle::Unspecified);
        applyLanguageDirection("en");
        settle();
    }

    // The store in `language` with one 300 × 200 project of `elements`, and the editor shown at
    // 390 × 700.
    EditorView& show(std::vector<DesignElement> elements, const std::string& language = "en") {
        store->edit([&](AppState& s) { s.settings.language = language; });
        SharedProject project = store->createProject("Coasters");
        store->editProject(project->id, [&](Project& p) { p.elements = std::move(elements); });
        EditorHost host;
        host.dismiss = [this] { ++dismissals; };
        host.onMonitor = [this] { ++monitors; };
        host.openConnect = [this] { ++connects; };
        view = std::make_unique<EditorView>(*store, std::move(host));
        view->resize(390, 700);
        view->model().setShown(true);
        view->show();
        settle();
        return *view;
    }
    EditorModel& model() { return view->model(); }
    EditorCanvas& canvas() { return *view->canvas(); }
    QPoint at(double x, double y) {
        const Point p = model().mmToScreen({x, y});
        return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
    }
    // How far the canvas picture's colour at the bed point `mm` lies from its colour at `plain`
    // (a bed point away from every drawing), red, green and blue summed.
    int inkAt(const QImage& picture, Point mm, Point plain = {250, 150}) {
        const qreal ratio = picture.devicePixelRatio();
        const auto pixel = [&](Point bed) {
            const QPoint p = at(bed.x, bed.y);
            return picture.pixelColor(qRound(p.x() * ratio), qRound(p.y() * ratio));
        };
        const QColor a = pixel(mm);
        const QColor b = pixel(plain);
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
               std::abs(a.blue() - b.blue());
    }
    void dragOnCanvas(QPoint from, QPoint to) {
        QTest::mousePress(&canvas(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(&canvas(), (from + to) / 2);
        QTest::mouseMove(&canvas(), to);
        QTest::mouseRelease(&canvas(), Qt::LeftButton, Qt::NoModifier, to);
        settle();
    }
    template <typename T>
    T* child(const char* name) {
        return view->findChild<T*>(QString::fromLatin1(name));
    }
    void click(const char* name) {
        QAbstractButton* button = child<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    const Project& stored() const { return *store->activeProject(); }

    std::unique_ptr<EditorView> view;
    int dismissals = 0;
    int monitors = 0;
    int connects = 0;
};

}  // namespace pelkor::test
