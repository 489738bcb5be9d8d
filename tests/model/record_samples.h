// record_samples.h - Records with every member set away from its default, optionals present.
#pragma once

#include "model/app/app_state.h"
#include "model/device/device_profile.h"

namespace pelkor::test {

// Derives six different values from one: x = 3 gives y 3.5, ix 2, iy 1, ox 4 and oy 5. A coding
// that mixes up two members therefore changes the point. The optional members are set too, which
// lets tests reach them by path.
inline PointF samplePoint(double x) {
    PointF p;
    p.x = x;
    p.y = x + 0.5;
    p.ix = x - 1;
    p.iy = x - 2;
    p.ox = x + 1;
    p.oy = x + 2;
    return p;
}

// Values differ from member to member, apart from the two flags, so a dropped or crossed member
// shows up when the record is compared after a round trip.
inline ImageAdjust sampleImageAdjust() {
    ImageAdjust a;
    a.brightness = 12.5;
    a.contrast = -7;
    a.gamma = 1.8;
    a.invert = true;
    a.negative = true;
    a.dither = "floyd";
    a.threshold = 100;
    a.dpi = 318;
    return a;
}

inline VarText sampleVarText() {
    VarText v;
    v.mode = "csv";
    // Stored under the key "template", not under the member's name.
    v.templateText = "{name} / %1";
    v.start = 5;
    v.end = 50;
    v.increment = 5;
    v.digits = 4;
    // Must differ from start: a missing current is read as start, so with equal values a lost key
    // would go unnoticed.
    v.current = 10;
    v.csvName = "guests.csv";
    v.csvHeader = {"name", "city"};
    // Two rows with as many cells as the header has names; csvRow below points at the second.
    v.csvRows = {{"Ann", "Oslo"}, {"Bo", "Lyon"}};
    v.csvRow = 1;
    v.autoAdvance = false;
    return v;
}

inline DesignElement sampleElement() {
    DesignElement e;
    e.id = "el_0123456789";
    e.type = "text";
    e.x = 1.25;
    e.y = 2.5;
    e.w = 33;
    e.h = 44;
    // Letters outside ASCII take the text through the UTF-8 path of the coder.
    e.text = "Grüße {n}";
    e.fontSize = 12;
    e.fontFamily = "serif";
    e.fontFace = "Bold Italic";
    e.bold = true;
    e.italic = true;
    e.underline = true;
    e.rotation = 15;
    e.mode = "cut";
    e.fill = true;
    e.visible = false;
    e.locked = true;
    e.flipH = true;
    e.flipV = true;
    e.src = "/tmp/imports/img_0123456789.jpg";
    e.name = "Label";
    // Two points, because tests reach for points[1] by path and expect it to exist.
    e.points = std::vector<PointF>{samplePoint(1), samplePoint(2)};
    // The four crop values differ, so exchanged sides are noticed.
    e.cropL = 0.1;
    e.cropT = 0.2;
    e.cropR = 0.3;
    e.cropB = 0.4;
    e.layer = 3;
    e.groupId = "grp_ABCDEF0123";
    // The inner lists have different lengths, 1 and 2, so nesting cannot be flattened or regrouped
    // without changing the record.
    e.paths = std::vector<std::vector<PointF>>{{samplePoint(3)}, {samplePoint(4), samplePoint(5)}};
    e.adjust = sampleImageAdjust();
    // A tolerant record inside a strict one; a test plants a wrong type in it to see the error
    // climb up to the state.
    e.vt = sampleVarText();
    e.textScaleX = 1.5;
    e.bez = std::vector<std::vector<PointF>>{{samplePoint(6), samplePoint(7)}};
    e.tabs = std::vector<double>{0.25, 1.75};
    e.tabWidth = 0.8;
    e.hSpace = 0.3;
    e.vSpace = 1.1;
    e.alignX = "left";
    e.alignY = "top";
    e.distort = true;
    // An optional holding false is not the same as an absent one, and the round trip must keep the
    // two apart.
    e.weld = false;
    return e;
}

// A layer record as the palette makes one: 1000 mm/min, 50 %, one pass, shown and output.
inline LayerParams plainLayer(std::int64_t index, std::string mode = "line") {
    // Unlike sampleLayer this sets no minimum power, air or tab members; those stay at their
    // defaults.
    LayerParams l;
    l.index = index;
    // The mode is taken by value, so it can be moved into the record.
    l.mode = std::move(mode);
    l.speed = 1000;
    l.power = 50;
    l.passes = 1;
    l.interval = 0.1;
    l.output = true;
    l.show = true;
    return l;
}

// The index is a parameter so that a list can hold layers that are told apart.
inline LayerParams sampleLayer(std::int64_t index) {
    LayerParams l;
    l.index = index;
    l.mode = "fill";
    l.speed = 1500;
    l.power = 60;
    l.minPower = 5;
    l.passes = 2;
    l.interval = 0.08;
    l.output = true;
    l.show = true;
    l.air = true;
    // Present but false: the key must be written although the flag is off.
    l.tabsOn = false;
    l.tabSkipInner = true;
    return l;
}

// All seven members are optional in the record's table, so the ones set to false check that
// present and false survives as such.
inline DeskState sampleDesk() {
    DeskState d;
    d.cutSelected = true;
    d.useSelOrigin = false;
    d.jobOrigin = 4;
    d.startFrom = "user";
    d.allowMove = true;
    d.allowSize = false;
    d.allowRotate = true;
    return d;
}

// The ids used here recur in the other samples: the category is that of sampleCategory, and the
// project id is named by the job, the checkpoint and the state.
inline Project sampleProject() {
    Project p;
    p.id = "proj_0123456789";
    p.name = "Coasters";
    p.cloud = true;
    p.archived = true;
    p.categoryId = "cat_ABCDEF0123";
    p.bedW = 400;
    p.bedH = 350.5;
    // A full element comes first, then a default one, so the list also carries an element as it is
    // before anything is set. Tests address the full one as elements[0].
    p.elements = {sampleElement(), DesignElement()};
    // Matches the id that sampleElement gives.
    p.selectedId = "el_0123456789";
    p.importedGcode = std::vector<std::string>{"G21", "G1 X1 Y2 S100"};
    // A time with a quarter of a millisecond: stored through an integer it would lose the
    // fraction. The quarter is exact in a double.
    p.createdAt = 1'700'000'000'000.25;
    p.updatedAt = 1'700'000'000'500.75;
    p.sourceGeneratorId = "kid-wave-puzzle";
    // Index and position differ on purpose: the layer with index 30 sits at position 1, and error
    // paths such as layers[1].power count positions.
    p.layers = std::vector<LayerParams>{sampleLayer(0), sampleLayer(30)};
    p.desk = sampleDesk();
    return p;
}

inline ProjectCategory sampleCategory() {
    ProjectCategory c;
    c.id = "cat_ABCDEF0123";
    c.name = "Gifts";
    c.isDefault = true;
    c.sortOrder = 3;
    c.color = "#FF8800";
    c.createdAt = 1'600'000'000'000.5;
    c.updatedAt = 1'600'000'000'001.5;
    return c;
}

// Integers, doubles, text, flags and lists stand side by side here; several flags are set to false
// so that a member left out does not pass as false by accident of being unset.
inline Settings sampleSettings() {
    Settings s;
    s.language = "de";
    s.unit = "inch";
    s.speedUnit = "s";
    s.theme = "dark";
    s.notifyJob = false;
    s.showGrid = false;
    s.baudRate = 230400;
    s.wifiHost = "10.0.0.7";
    // The port is text, not a number, so a numeric value in its place is a wrong type.
    s.wifiPort = "23";
    s.wifiPath = "/ws";
    s.wifiMode = "sta";
    s.grblMaxS = 255;
    s.laserMode = "M3";
    s.mainboard = "stm32";
    s.autoReconnect = false;
    s.lastTransport = "usb";
    s.lastBtAddress = "AA:BB";
    s.lastBtName = "V9-1234";
    s.jogFeed = 1200;
    // 0.1 has no exact binary form, so the step has to come back with all its digits.
    s.jogStepMm = 0.1;
    s.recentWifi = {"home", "shop"};
    s.sdFiles = {"job.gc"};
    s.preferSdJob = false;
    s.productModel = "v9";
    s.homeProjectsView = "list";
    return s;
}

inline Profile sampleProfile() {
    Profile p;
    p.name = "Ada";
    p.email = "ada@example.org";
    p.cloudQuotaGB = 12.5;
    p.avatarPath = "/tmp/avatars/avatar_1.jpg";
    return p;
}

inline DeviceState sampleDeviceState() {
    DeviceState d;
    d.connected = true;
    d.isVirtual = true;
    d.connectionType = "wifi-tcp";
    d.name = "V75";
    d.firmware = "Grbl 1.1h";
    d.airAssist = false;
    // An integer member: whole values are accepted and a fraction such as 18.5 fails the record.
    d.temperature = 31;
    d.state = "Run";
    d.mposX = 10.5;
    d.mposY = -3;
    d.mposZ = 0.25;
    d.feedRate = 1800;
    d.spindle = 500;
    d.ovFeed = 120;
    d.ovSpindle = 80;
    d.lightOn = true;
    d.lastStatusAt = 1'700'000'000'123.5;
    return d;
}

// Of these members ip is the optional one; the port is again text.
inline BoundDevice sampleBoundDevice() {
    BoundDevice b;
    b.id = "dev_0123456789";
    b.name = "Workshop";
    b.mac = "AA:BB:CC:DD:EE:FF";
    b.model = "v75";
    b.firmware = "1.2";
    b.prefer = "wifi";
    b.ip = "192.168.1.20";
    b.wifiPort = "9000";
    b.wifiAvailable = true;
    b.boundAt = 1'650'000'000'000.5;
    return b;
}

// Shared by the job, the checkpoint and the state's custom parameters, so a change here reaches
// all three samples.
inline ProcessParams sampleParams() {
    ProcessParams p;
    p.power = 80;
    p.speed = 600;
    p.passes = 3;
    p.overscan = false;
    p.constantPower = false;
    p.mode = "cut";
    return p;
}

inline JobState sampleJob() {
    JobState j;
    j.projectId = "proj_0123456789";
    j.projectName = "Coasters";
    j.status = "paused";
    // Agrees with the counts below: 420 of 1000 is 42 percent.
    j.progress = 42;
    j.sent = 420;
    j.total = 1000;
    j.params = sampleParams();
    j.materialPresetId = "plywood-3";
    j.materialName = "Plywood 3mm";
    j.transport = "usb+resume";
    j.error = "stopped";
    j.startedAtMs = 1'700'000'000'000;
    j.pausedTotalMs = 1500;
    // Ten seconds after startedAtMs.
    j.pauseBeganMs = 1'700'000'010'000;
    j.remainMs = 60'000;
    j.execMs = 30'000;
    // The sum of the two times above: 60000 + 30000 = 90000.
    j.execTotalMs = 90'000;
    j.execLineFrac = 0.5;
    j.execLenMm = 120;
    j.totalLenMm = 300;
    j.startLine = 120;
    return j;
}

inline JobCheckpoint sampleCheckpoint() {
    JobCheckpoint c;
    c.projectId = "proj_0123456789";
    c.projectName = "Coasters";
    c.gcodeFileName = "job_1.gcode";
    c.sent = 150;
    c.total = 1000;
    c.params = sampleParams();
    c.materialPresetId = "kraft";
    c.materialName = "Kraft paper";
    c.interruptedAtMs = 1'700'000'020'000.5;
    c.reason = "link lost";
    c.rejectedLines = 3;
    c.firstRejectedLine = 41;
    c.firstRejectedText = "G1 X5 Y5 S500";
    c.firstRejectedReply = "error:20";
    // An optional list of 64-bit numbers; both entries lie below the 150 in sent.
    c.rejectedAhead = std::vector<std::int64_t>{141, 148};
    return c;
}

inline JobHistoryItem sampleHistoryItem() {
    JobHistoryItem h;
    h.id = "hist_0123456789";
    h.projectName = "Coasters";
    h.status = "error";
    h.progress = 57;
    h.material = "Oak 3mm";
    h.transport = "simulator";
    h.isVirtual = true;
    h.finishedAt = 1'700'000'030'000.5;
    return h;
}

inline AppMessage sampleMessage() {
    AppMessage m;
    m.id = "msg_0123456789";
    m.title = "Done";
    m.body = "Coasters finished";
    m.type = "job";
    m.read = true;
    m.ts = 1'700'000'040'000.5;
    return m;
}

// The shift follows the speed: 100 gives 0.2 and 300 gives 0.6. The id is the same whatever the
// speed, so rows differ in speed and shift but not in id.
inline ScanOffsetRow sampleScanRow(double speed) {
    ScanOffsetRow r;
    r.id = "0F8E1A2B-3C4D-4E5F-8A9B-0C1D2E3F4A5B";
    r.speed = speed;
    r.shift = speed / 500;
    r.initial = 0.05;
    return r;
}

inline DeviceProfile sampleDeviceProfile() {
    DeviceProfile d;
    d.width = 160;
    d.height = 150;
    d.cnc = true;
    d.machineCoords = true;
    d.ptrOn = true;
    d.ptrX = 12.5;
    d.ptrY = -4;
    // Must not be the default, since a test spoils this key and expects the default in its place.
    d.origin = 1;
    d.zEnable = true;
    d.zReverse = true;
    d.zRelative = false;
    d.zOptimize = true;
    d.imperial = true;
    d.ctrlPerSec = true;
    d.linkUnits = false;
    d.tabPulse = 0.1;
    d.checklistOn = true;
    // The line break has to be escaped in the text and restored on reading.
    d.checklist = "Goggles on\nAir on";
    d.frameLoop = true;
    d.swapXY = true;
    d.rotarySave = true;
    d.scanOn = true;
    d.scanLaser = 2;
    // Two rows, so that a test can damage scan[1] while scan[0] stays good.
    d.scan = {sampleScanRow(100), sampleScanRow(300)};
    d.autoHome = true;
    d.fastWS = true;
    d.fastWSSpeed = 6000;
    d.jogJ = false;
    d.dtr = true;
    d.fireBtn = true;
    d.framePct = 3;
    d.oobWarn = false;
    d.clustering = true;
    d.retFinish = false;
    d.finX = 10;
    d.finY = 30;
    d.query = false;
    d.air = "M7";
    d.sMax = 255;
    d.baud = 250000;
    d.transfer = "sync";
    d.targetBuffer = 128;
    d.startG = "M8\nG4 P1";
    d.endG = "M9";
    d.g0Overscan = true;
    d.sEvery = false;
    d.fetchOnConnect = true;
    d.checkOffsets = true;
    d.maxX = 600;
    d.maxY = 450;
    d.cutAccX = 2000;
    d.cutAccY = 2100;
    d.engAccX = 4000;
    d.engAccY = 4100;
    d.rapid = 300;
    d.cornerAcc = 0.02;
    d.minCorner = 2;
    d.cutScale = 90;
    d.globalScale = 110;
    return d;
}

inline AppState sampleAppState() {
    AppState s;
    s.onboardingDone = true;
    s.settings = sampleSettings();
    s.profile = sampleProfile();
    s.device = sampleDeviceState();
    // The full project must stay at index 0, because error paths in the tests begin with
    // projects[0]. The second is a project as made without arguments.
    s.projects = {sampleProject(), Project()};
    s.categories = {ProjectCategory::builtInDefault(), sampleCategory()};
    // This id and the project id below belong to records in the lists above, so the references
    // lead somewhere.
    s.selectedCategoryId = "cat_ABCDEF0123";
    s.activeProjectId = "proj_0123456789";
    s.activePresetId = "kraft";
    s.customParams = sampleParams();
    s.messages = {sampleMessage()};
    s.job = sampleJob();
    s.jobCheckpoint = sampleCheckpoint();
    s.jobHistory = {sampleHistoryItem()};
    s.consoleLog = {"> G0 X0 Y0", "< ok"};
    s.boundDevices = {sampleBoundDevice()};
    s.activeDeviceId = "dev_0123456789";
    // Filled by position in the order file, id, updatedAt, libraryId, so reordering the members of
    // KeptBack changes what these values mean.
    s.keptBack = {{"library-replaced-1700000000000.json", "proj_0123456789", 1'700'000'000'000,
                   "proj_9876543210"}};
    return s;
}

}  // namespace pelkor::test
