// banner_pager.cpp - The Home banner's page and its automatic advance on the main executor.
#include "phone/model/home/banner_pager.h"

namespace pelkor {

BannerPager::BannerPager(Executor& executor, std::size_t pages)
    : executor_(executor), pages_(pages), lastChange_(executor.now()) {}

BannerPager::~BannerPager() {
    stop();
}

void BannerPager::start() {
    if (running_ || pages_ == 0) {
        return;
    }
    running_ = true;
    schedule();
}

void BannerPager::stop() {
    running_ = false;
    timer_.cancel();
}

void BannerPager::schedule() {
    timer_ = executor_.after(kTick, [this] { tick(); });
}

void BannerPager::tick() {
    if (!running_) {
        return;
    }
    if (executor_.now() - lastChange_ >= kWait) {
        setIndex((index_ + 1) % pages_);
    }
    schedule();
}

void BannerPager::showPage(std::size_t index) {
    if (index < pages_) {
        setIndex(index);
    }
}

void BannerPager::step(int delta) {
    if (pages_ == 0) {
        return;
    }
    const auto count = static_cast<long long>(pages_);
    const long long next = ((static_cast<long long>(index_) + delta) % count + count) % count;
    setIndex(static_cast<std::size_t>(next));
}

void BannerPager::setIndex(std::size_t index) {
    if (index == index_) {
        return;  // no change: the wait goes on from the last real change
    }
    index_ = index;
    lastChange_ = executor_.now();
    changed_.emit();
}

}  // namespace pelkor
