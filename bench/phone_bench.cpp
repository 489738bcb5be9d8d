// phone_bench.cpp - The Home tab: its lists, chips and subtitles over 2,000 projects, and one
// thumbnail of a 2,000-element project.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <cmath>
#include <numbers>
#include <string>

#include "bench_workspace.h"
#include "phone/home/home_view.h"
#include "phone/home/project_thumb_view.h"
#include "phone/model/home/home_model.h"

namespace {

using namespace pelkor;

constexpr int kProjects = 2000;
constexpr int kElements = 2000;

// Element `i` of a grid 50 wide, in cells of 6 × 5 with a 4 × 4 box in each, the four types taking
// turns. Element 123 stands in column 23 of row 2, at (138, 10), and is the text "A23".
DesignElement shape(int i) {
    DesignElement e;
    e.id = "el_" + std::to_string(i);
    const double x = (i % 50) * 6.0;
    // The integer division comes first and gives the row; only then is it scaled by 5.0.
    const double y = (i / 50) * 5.0;
    switch (i % 4) {
        case 0:
            e.type = "rect";
            break;
        case 1:
            e.type = "ellipse";
            e.fill = true;
            break;
        // The braces limit `points` to this case. Without them the jump to `default` would pass
        // over its initialisation, which C++ does not allow.
        case 2: {
            e.type = "polyline";
            std::vector<PointF> points;
            // Thirteen points for twelve sides: the last, at a full turn, falls on the first again
            // and closes the ring. With its centre at +2 and a radius of 2 it fills the 4 × 4 box.
            for (int k = 0; k <= 12; ++k) {
                const double a = 2 * std::numbers::pi * k / 12;
                PointF p;
                p.x = x + 2 + 2 * std::cos(a);
                p.y = y + 2 + 2 * std::sin(a);
                points.push_back(p);
            }
            e.points = std::move(points);
            break;
        }
        default:
            e.type = "text";
            e.text = "A" + std::to_string(i % 100);
            e.fontSize = 4;
            break;
    }
    e.x = x;
    e.y = y;
    e.w = 4;
    e.h = 4;
    // 7 and 4 share no factor, so the rotated elements fall on all four types: 0 is a rect, 7 a
    // text, 14 a polyline and 21 an ellipse.
    e.rotation = i % 7 == 0 ? 30 : 0;
    return e;
}

// 2,000 projects in four categories, one in ten archived, a tenth without a category.
struct HomeBench : bench::BenchWorkspace {
    HomeBench() : BenchWorkspace(Project{}) {
        store->edit([](AppState& s) {
            for (int c = 0; c < 4; ++c) {
                ProjectCategory category;
                category.id = "cat_" + std::to_string(c);
                category.name = "Category " + std::to_string(c);
                category.sortOrder = c + 1;
                s.categories.push_back(category);
            }
        });
        store->editProjects([](ProjectList& projects) {
            // Removes the empty project the base was given, so that exactly `kProjects` remain.
            projects.clear();
            for (int i = 0; i < kProjects; ++i) {
                Project p;
                p.id = "proj_" + std::to_string(i);
                p.name = "Project " + std::to_string(i);
                // The two remainders overlap unevenly. Of every 20 projects, 1, 5, 13 and 17 go to
                // cat_1 and 13 is archived, while 9 loses its category. So cat_1 holds 400
                // projects, 100 of them archived; cat_0 and cat_2 hold 500 each and none archived.
                p.categoryId = i % 10 == 9 ? "" : "cat_" + std::to_string(i % 4);
                p.archived = i % 10 == 3;
                // 7919 shares no factor with 1000, so the first thousand projects get a thousand
                // different times in mixed order, and project i + 1000 has the same time as
                // project i. The list therefore does not arrive sorted by time.
                p.updatedAt = 1.7e12 + (i * 7919) % 1000;  // many equal times
                p.elements.resize(static_cast<std::size_t>(i % 5));
                projects.push_back(std::make_shared<const Project>(std::move(p)));
            }
        });
        model = std::make_unique<HomeModel>(*store, HomeActions{});
    }
    // The model was given the base's store by reference, so it must go while that store still
    // exists.
    ~HomeBench() { model.reset(); }

    std::unique_ptr<HomeModel> model;
};

// What the Home tab reads on a rebuild: both lists of the category, the chips and a subtitle
// per shown project.
void BM_HomeModelRebuild(benchmark::State& state) {
    HomeBench bench;
    const std::string category = state.range(0) == 0 ? "all" : "cat_1";
    // Chosen before the loop, so that the change of category is not timed.
    bench.model->selectCategory(category);
    std::size_t shown = 0;
    for (auto _ : state) {
        // Fetched once a pass and handed to every subtitle call below.
        const std::vector<ProjectCategory> ordered = bench.model->orderedCategories();
        const ProjectList active = bench.model->activeProjects();
        const ProjectList archived = bench.model->archivedProjects();
        std::vector<CategoryChip> chips = bench.model->chips();
        // The summed length goes to DoNotOptimize, so that the compiler cannot drop the subtitle
        // calls as unused.
        std::size_t length = 0;
        for (const SharedProject& p : active) {
            length += bench.model->subtitle(*p, ordered).size();
        }
        benchmark::DoNotOptimize(length);
        benchmark::DoNotOptimize(chips);
        shown = active.size() + archived.size();
    }
    state.counters["projects"] = static_cast<double>(shown);
}
BENCHMARK(BM_HomeModelRebuild)->ArgName("category")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One thumbnail drawn, uncached: a row's 56 × 56 and a card's 180 × 96, at one and at two
// device pixels a point.
void BM_ThumbnailOf2000Elements(benchmark::State& state) {
    // The 2,000 elements make 40 rows of 50, a drawing of about 298 × 199 before rotation, which
    // has to be scaled down to either size.
    Project project;
    for (int i = 0; i < kElements; ++i) {
        project.elements.push_back(shape(i));
    }
    // The first argument picks the row's or the card's size, the second the pixel ratio.
    const ThumbSize size = state.range(0) == 0 ? ThumbSize{56, 56} : ThumbSize{180, 96};
    for (auto _ : state) {
        QImage image = renderProjectThumb(project, size, static_cast<qreal>(state.range(1)));
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ThumbnailOf2000Elements)
    ->ArgNames({"card", "pixelRatio"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 2})
    ->Unit(benchmark::kMillisecond);

// What a row's paint costs once its thumbnail is drawn: the key and the cache look-up.
void BM_ThumbnailFromCache(benchmark::State& state) {
    Project project;
    project.id = "proj_cached";
    for (int i = 0; i < kElements; ++i) {
        project.elements.push_back(shape(i));
    }
    const qreal pixelRatio = static_cast<qreal>(state.range(0));
    // Fills the cache before timing starts. The project, size and pixel ratio must match those in
    // the loop, or the first timed pass would draw the thumbnail.
    projectThumbImage(project, {56, 56}, pixelRatio);
    for (auto _ : state) {
        QImage image = projectThumbImage(project, {56, 56}, pixelRatio);
        // constBits reads the pixels in place; bits() would make a QImage that shares its data
        // copy it first, and that copy would be timed.
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ThumbnailFromCache)->ArgName("pixelRatio")->Arg(2)->Unit(benchmark::kMicrosecond);

// The Home tab shown over 300 projects of 500 elements, a machine connected and a job running.
struct ShownHome : bench::BenchWorkspace {
    ShownHome() : BenchWorkspace(Project{}) {
        store->editProjects([](ProjectList& projects) {
            projects.clear();
            for (int i = 0; i < 300; ++i) {
                Project p;
                p.id = "proj_" + std::to_string(i);
                p.name = "Project " + std::to_string(i);
                p.updatedAt = 1.7e12 + i;
                for (int e = 0; e < 500; ++e) {
                    // Each project starts one shape further on, so neighbouring projects differ in
                    // their drawing: project 299 holds shapes 299 to 798.
                    p.elements.push_back(shape(e + i));
                }
                projects.push_back(std::make_shared<const Project>(std::move(p)));
            }
        });
        store->edit([](AppState& s) {
            s.settings.homeProjectsView = "list";
            s.device.connected = true;
            s.device.connectionType = "simulator";
            JobState job;
            job.projectName = "Project 1";
            job.status = "running";
            job.total = 100000;
            // The job must be set here, as the status benchmark writes through `job->sent` without
            // making one.
            s.job = job;
        });
        // Created after both edits, so the view is built over the full library and the running job
        // instead of following them as changes.
        view = std::make_unique<HomeView>(*store, HomeActions{});
        view->resize(390, 844);
        view->show();
        settle();
        // Grabbing renders the view at once, without waiting for a paint event, so the thumbnails
        // it needs are asked for before the wait below.
        view->grab();
        QElapsedTimer waited;
        waited.start();
        // Thumbnails still being drawn would run on into the timed passes. The wait ends after 60
        // seconds at the latest, so that a drawing that never finishes cannot hang the benchmark.
        while (projectThumbsDrawing() > 0 && waited.elapsed() < 60'000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        settle();
    }
    ~ShownHome() { view.reset(); }

    // Handles the work that follows a change. An event or an executor task may post more of
    // either, hence several rounds.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            // processEvents leaves out objects given to deleteLater when it is called outside an
            // event loop, so their deletion is sent for explicitly. Otherwise replaced widgets
            // would pile up over the passes.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            executor.runReady();
        }
    }

    std::unique_ptr<HomeView> view;
};

// One machine status report and one progress step of the running job, and the event loop's
// turns that follow them (the device card's refresh and its paint included).
void BM_HomeStatusReport300x500(benchmark::State& state) {
    ShownHome home;
    int step = 0;
    for (auto _ : state) {
        ++step;
        home.store->editDevice([step](DeviceState& d) {
            // State and position differ from the previous report on every pass, so no report can
            // be passed over as unchanged.
            d.state = step % 2 == 0 ? "Run" : "Idle";
            d.mposX = step;
        });
        home.store->editJobProgress([step](std::optional<JobState>& job,
                                           std::optional<JobCheckpoint>&) { job->sent = step; });
        home.settle();
    }
}
BENCHMARK(BM_HomeStatusReport300x500)->Unit(benchmark::kMillisecond);

// One project changed by another screen: its row updated in place, the other 299 kept.
void BM_HomeOneProjectChanged300x500(benchmark::State& state) {
    ShownHome home;
    int step = 0;
    for (auto _ : state) {
        // The counter goes up before it is used, giving the names "1", "2" and so on. Each pass
        // thus stores a new name, and the row has a real change to show.
        home.store->editProject("proj_7", [&step](Project& p) { p.name = std::to_string(++step); });
        home.settle();
    }
}
BENCHMARK(BM_HomeOneProjectChanged300x500)->Unit(benchmark::kMillisecond);

}  // namespace
