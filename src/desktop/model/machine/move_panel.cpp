// move_panel.cpp - The move page of the dock.
#include "desktop/model/machine/move_panel.h"

#include "app/services/device_session.h"
#include "app/store/app_store.h"
#include "desktop/model/machine/mac_jog.h"
#include "desktop/model/machine/mac_move.h"
#include "desktop/model/workspace/mac_ws.h"
#include "i18n/mac_i18n.h"
#include "model/text/number_text.h"
#include "model/text/unicode_text.h"
#include "platform/ids.h"

namespace pelkor {

namespace {

// Feeds the move page: the device state read through MacJog becomes notices, readouts and enable
// flags, and presses become jog calls. Motion goes out through jog_, while the status query and
// the unlock use the store's device session and do nothing when there is no store. Step lengths,
// speeds and saved positions live in the MacMove reached through move(); this class itself keeps
// the typed target, the picked position's id and whether the page is shown. show() and hide() pair
// the start and end of polling through that one flag.
constexpr const char* kNone = "\u2014";

}  // namespace

MovePanelModel::MovePanelModel(MacWS& ws, MacJog& jog) : ws_(ws), jog_(jog) {}

// Covers a page destroyed while still shown: hide() then ends the poll that show() began, and does
// nothing if it already ran.
MovePanelModel::~MovePanelModel() {
    hide();
}

MacMove& MovePanelModel::move() const {
    return jog_.move();
}

void MovePanelModel::show() {
    if (!shown_) {
        shown_ = true;
        jog_.beginPolling();
    }
}

void MovePanelModel::hide() {
    if (shown_) {
        shown_ = false;
        jog_.endPolling();
    }
}

bool MovePanelModel::connected() const {
    const auto device = jog_.deviceState();
    return device && device->connected;
}

bool MovePanelModel::movable() const {
    return jog_.isReady();
}

// Compares the lower-cased prefix, so a word such as "ALARM:1" counts too; the connection is not
// looked at here.
bool MovePanelModel::inAlarm() const {
    const auto device = jog_.deviceState();
    return device && toLowerCase(device->state).starts_with("alarm");
}

// The order of the tests is the priority: a state word of "Alarm" with the link down still gives
// NotConnected, and an alarm outranks a busy job.
MoveNotice MovePanelModel::notice() const {
    if (!connected()) {
        return MoveNotice::NotConnected;
    }
    if (inAlarm()) {
        return MoveNotice::Alarm;
    }
    return jog_.jobBusy() ? MoveNotice::JobBusy : MoveNotice::None;
}

std::string MovePanelModel::noticeText() const {
    switch (notice()) {
        case MoveNotice::Alarm:
            return macTextWithStoreLanguage("机器处于报警状态，需要先解锁",
                                            "Machine is in Alarm — unlock to move");
        case MoveNotice::JobBusy:
            return macTextWithStoreLanguage("作业进行中，移动已禁用",
                                            "Job running — moving is disabled");
        case MoveNotice::NotConnected:
            return macTextWithStoreLanguage("未连接设备，连接后才能移动",
                                            "Not connected — connect a device to move");
        case MoveNotice::None:
            break;
    }
    return {};
}

std::string MovePanelModel::stateWord() const {
    const auto device = jog_.deviceState();
    return device && device->connected ? device->state : std::string();
}

std::string MovePanelModel::readout(char axis) const {
    const auto device = jog_.deviceState();
    double value = 0;
    if (device) {
        // An axis other than 'X' or 'Y' reads Z; without a device the value stays 0, as in "X:
        // 0.00".
        value = axis == 'X' ? device->mposX : axis == 'Y' ? device->mposY : device->mposZ;
    }
    return std::string(1, axis) + ": " + formatFixed(value, 2);
}

void MovePanelModel::go() {
    jog_.jogTo(gx_, gy_, std::nullopt, move().speed());
}

std::string MovePanelModel::pickerLabel() const {
    for (const MacSavedPos& p : move().positions()) {
        // The blank check keeps an entry with an empty id from matching when nothing is picked; an
        // id no longer in the list falls through to the dash.
        if (!selPos_.empty() && p.id == selPos_) {
            return p.name;
        }
    }
    return kNone;
}

std::vector<std::string> MovePanelModel::pickerItems() const {
    std::vector<std::string> items;
    for (const MacSavedPos& p : move().positions()) {
        items.push_back(p.name + "  (" + p.coordText() + ")");
    }
    // This placeholder has no saved position behind it, so a row index must be checked against
    // positions() before it is used.
    if (items.empty()) {
        items.emplace_back(kNone);
    }
    return items;
}

void MovePanelModel::goToSavedPosition(const MacSavedPos& position, bool movable) {
    selPos_ = position.id;
    gx_ = position.x;
    gy_ = position.y;
    // The target and the pick are filled in even when no move is allowed; a height is passed along
    // only for a position saved with zOn.
    if (movable) {
        jog_.jogTo(position.x, position.y,
                   position.zOn ? std::optional<double>(position.z) : std::nullopt, move().speed());
    }
}

void MovePanelModel::padTap(int dx, int dy) {
    const double dist = move().dist();
    // The direction scales the stored step: dx -1 and dy 0 at a distance of 10 ask for -10 in X
    // and nothing in Y.
    jog_.jogXY(dx * dist, dy * dist, move().speed());
}

void MovePanelModel::padHoldStart(int dx, int dy) {
    // Passes a direction with no length; padHoldEnd() is what cancels the jog.
    jog_.moveTo(dx, dy, move().speed());
}

void MovePanelModel::padHoldEnd() {
    jog_.cancelJog();
}

bool MovePanelModel::holdAllowed() const {
    return jog_.jogJ();
}

void MovePanelModel::goHome() {
    jog_.jogTo(0, 0, std::nullopt, move().speed());
}

void MovePanelModel::zStep(int direction) {
    jog_.jogZ(direction * move().zDist(), move().zSpeed());
}

void MovePanelModel::stop() {
    jog_.cancelJog();
}

void MovePanelModel::unlock() {
    if (AppStore* s = jog_.store()) {
        s->device().unlock();
    }
}

void MovePanelModel::storeDistance(double value) {
    // Stores what moveRangeMessage returns, not the typed value, as do the three setters below.
    move().setDist(moveRangeMessage(ws_, value, kMinDist, kMaxDist));
}

void MovePanelModel::storeSpeed(double value) {
    move().setSpeed(moveRangeMessage(ws_, value, MacJog::kMinFeed, MacJog::kMaxFeed));
}

void MovePanelModel::storeZDistance(double value) {
    move().setZDist(moveRangeMessage(ws_, value, kMinDist, kMaxDist));
}

void MovePanelModel::storeZSpeed(double value) {
    move().setZSpeed(moveRangeMessage(ws_, value, MacJog::kMinFeed, MacJog::kMaxFeed));
}

void MovePanelModel::requestPosition() {
    AppStore* s = jog_.store();
    if (s == nullptr) {
        return;
    }
    if (connected()) {
        s->device().sendText("?");
    } else {
        s->flashKey("flashConnectFirst");
    }
}

void MovePanelModel::saveFinishPosition() {
    const auto device = jog_.deviceState();
    if (!device) {
        return;
    }
    MacSavedPos finish;
    finish.id = toUpperCase(makeUuid());
    finish.name = "finish";
    finish.x = device->mposX;
    finish.y = device->mposY;
    // The success text is shown only once the position was accepted.
    if (!move().setFinishPosition(finish)) {
        return;
    }
    // The translated text with the position after it.
    const std::string text = macMovePanelText("finishSaved") + " X" + formatFixed(finish.x, 1) +
                             " Y" + formatFixed(finish.y, 1);
    if (AppStore* s = jog_.store()) {
        s->setFlash(text);
    }
}

std::optional<std::string> MovePanelModel::finishLine() const {
    const auto& finish = move().finishPos();
    if (!finish) {
        return std::nullopt;
    }
    return macMovePanelText("setFinish") + ": X" + formatFixed(finish->x, 1) + " Y" +
           formatFixed(finish->y, 1);
}

}  // namespace pelkor
