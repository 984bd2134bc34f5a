// Window placement under a window manager: the real program on a display of
// the test's own with openbox framing its windows, started three times against
// the simulated radio; each time the memory editor is opened by the MEM key and
// the program is closed. The memory editor reopens where it was closed, at the
// same outer size, and the frameless panel stays where it was.

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include <QDeadlineTimer>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QSettings>
#include <QSize>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include "support/displayed_program.h"

namespace {

const QString kEditorSection = QStringLiteral("Quelm_MEM");
const QString kPanelSection = QStringLiteral("Quelm");

struct Placement {
    QString x, y, w, h;
    bool operator==(const Placement&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Placement& p)
{
    return os << "X" << p.x.toStdString() << " Y" << p.y.toStdString() << " W" << p.w.toStdString() << " H"
              << p.h.toStdString();
}

Placement storedPlacement(const QString& settingsFile, const QString& section)
{
    QSettings saved(settingsFile, QSettings::IniFormat);
    saved.beginGroup(section);
    auto value = [&](const char* key) { return saved.value(QString::fromLatin1(key)).toString(); };
    return {value("X"), value("Y"), value("W"), value("H")};
}

void seed(const QString& settingsFile, const QString& section, const Placement& placement)
{
    QSettings seeded(settingsFile, QSettings::IniFormat);
    seeded.beginGroup(section);
    seeded.setValue(QStringLiteral("X"), placement.x);
    seeded.setValue(QStringLiteral("Y"), placement.y);
    seeded.setValue(QStringLiteral("W"), placement.w);
    seeded.setValue(QStringLiteral("H"), placement.h);
}

// A stored placement in pixels.
QRect inPixels(const Placement& p)
{
    const auto pixels = [](const QString& twips) { return qRound(twips.toDouble() / 15); };
    return {pixels(p.x), pixels(p.y), pixels(p.w), pixels(p.h)};
}

// A window as the X server has it: the client and, once the window manager
// has framed it, the frame round it.
struct OnScreen {
    QRect client;
    QRect outer;
    bool framed = false;
};

// The window's client and outer rectangle now. (xdotool counts the frame's
// offset twice in a reparented window's place; xwininfo does not.)
std::optional<OnScreen> onScreen(const testsupport::VirtualDisplay& display, const QString& window)
{
    const QString info = display.run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    if (info.isEmpty())
        return std::nullopt;
    const auto number = [&](const QString& label) {
        const QRegularExpression line(QStringLiteral("^\\s*%1\\s*(-?\\d+)").arg(label),
                                      QRegularExpression::MultilineOption);
        return line.match(info).captured(1).toInt();
    };
    OnScreen w;
    w.client = QRect(number(QStringLiteral("Absolute upper-left X:")), number(QStringLiteral("Absolute upper-left Y:")),
                     number(QStringLiteral("Width:")), number(QStringLiteral("Height:")));
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"; none on a window without a frame.
    const QStringList frame =
        display.run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")})
            .section(QLatin1Char('='), 1)
            .split(QLatin1Char(','));
    w.outer = w.client;
    if (frame.size() == 4) {
        w.outer = w.client.adjusted(-frame[0].toInt(), -frame[2].toInt(), frame[1].toInt(), frame[3].toInt());
        w.framed = w.outer != w.client;
    }
    return w;
}

// The window once `placed` holds for it, or as it last was when that has not
// come about within seconds. The window manager and the program each take
// their turn at a window after it is shown, however late either runs: the
// state judged is the one they end in, not whatever a moment shows.
OnScreen placedWindow(const testsupport::VirtualDisplay& display, const QString& window,
                      const std::function<bool(const OnScreen&)>& placed)
{
    OnScreen last;
    QDeadlineTimer deadline(10000);
    for (;;) {
        if (const std::optional<OnScreen> now = onScreen(display, window)) {
            last = *now;
            if (placed(last))
                return last;
        }
        if (deadline.hasExpired())
            return last;
        QThread::msleep(50);
    }
}

std::string shown(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

} // namespace

TEST(WindowPlaceLive, TheMemoryEditorReopensWhereAndAsLargeAsItWasClosedUnderAWindowManager)
{
    testsupport::DisplayedProgram p;
    QUELM_NEEDS(p.display.whyNot());
    QUELM_NEEDS(p.display.frameWindows());
    QUELM_NEEDS(testsupport::missingPrograms({QStringLiteral("xwininfo"), QStringLiteral("xprop")},
                                             "to see where the windows lie"));
    ASSERT_TRUE(p.setUp(QStringLiteral("[BAND LIMIT]\r\n6m 50110 50000 52000\r\n")));
    const QString settingsFile = p.root.filePath(QStringLiteral("config/Quelm/Quelm.ini"));
    // Where the operator left the editor last time: 100, 60, outer 530 x 300 pixels.
    const Placement closedAt{QStringLiteral(" 1500"), QStringLiteral(" 900"), QStringLiteral(" 7950"),
                             QStringLiteral(" 4500")};
    seed(settingsFile, kEditorSection, closedAt);

    std::optional<Placement> panel;
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE(start);
        QProcess quelm;
        const QString window = p.startAndPowerOn(quelm);
        ASSERT_FALSE(window.isEmpty()) << quelm.readAllStandardError().toStdString();
        p.display.click(window, testsupport::panelat::kMemory);
        const QString editor = p.display.shownWindow(quelm, QStringLiteral("^Memory$"));
        ASSERT_FALSE(editor.isEmpty()) << "the MEM key showed no memory editor";
        // Once the window manager has framed the editor, the program takes the
        // frame off the stored outer size.
        const QSize outerSize = inPixels(closedAt).size();
        const OnScreen shownEditor = placedWindow(
            p.display, editor, [&](const OnScreen& w) { return w.framed && w.outer.size() == outerSize; });
        quelm.terminate();
        ASSERT_TRUE(quelm.waitForFinished(20000));

        // The frame is round the client, inside the outer size.
        EXPECT_TRUE(shownEditor.framed);
        EXPECT_EQ(shownEditor.outer.size(), outerSize) << shown(shownEditor.outer);
        EXPECT_LT(shownEditor.client.width(), 530);
        EXPECT_LT(shownEditor.client.height(), 300);
        EXPECT_EQ(storedPlacement(settingsFile, kEditorSection), closedAt);
        const Placement panelNow = storedPlacement(settingsFile, kPanelSection);
        if (!panel)
            panel = panelNow;
        EXPECT_EQ(panelNow, *panel);
    }
}

TEST(WindowPlaceLive, WindowsLeftOutOfTheScreensReachOpenWhollyOnIt)
{
    const QRect screen(0, 0, 1280, 900);
    testsupport::DisplayedProgram p(screen.size());
    QUELM_NEEDS(p.display.whyNot());
    QUELM_NEEDS(p.display.frameWindows());
    QUELM_NEEDS(testsupport::missingPrograms({QStringLiteral("xwininfo"), QStringLiteral("xprop")},
                                             "to see where the windows lie"));
    ASSERT_TRUE(p.setUp(QStringLiteral("[BAND LIMIT]\r\n6m 50110 50000 52000\r\n")));
    const QString settingsFile = p.root.filePath(QStringLiteral("config/Quelm/Quelm.ini"));
    // The panel closed on a second monitor, since unplugged, at 1500, 950; the
    // editor stretched a million pixels each way.
    seed(settingsFile, kPanelSection,
         {QStringLiteral(" 22500"), QStringLiteral(" 14250"), QStringLiteral(" 10515"), QStringLiteral(" 5055")});
    seed(settingsFile, kEditorSection,
         {QStringLiteral(" 1500"), QStringLiteral(" 900"), QStringLiteral(" 15000000"), QStringLiteral(" 15000000")});

    QProcess quelm;
    const QString window = p.startAndPowerOn(quelm); // its power key must be within reach
    ASSERT_FALSE(window.isEmpty()) << quelm.readAllStandardError().toStdString();
    p.display.click(window, testsupport::panelat::kMemory);
    const QString editor = p.display.shownWindow(quelm, QStringLiteral("^Memory$"));
    ASSERT_FALSE(editor.isEmpty()) << "the MEM key showed no memory editor";
    // The editor is placed in two turns: the window manager frames it, then the
    // program takes the frame off the size it was given.
    const QRect panel =
        placedWindow(p.display, window, [&](const OnScreen& w) { return screen.contains(w.outer); }).outer;
    const OnScreen shownEditor =
        placedWindow(p.display, editor, [&](const OnScreen& w) { return w.framed && screen.contains(w.outer); });
    const QRect editorOuter = shownEditor.outer;
    quelm.terminate();
    ASSERT_TRUE(quelm.waitForFinished(20000));

    EXPECT_EQ(panel.size(), QSize(701, 337));
    EXPECT_TRUE(shownEditor.framed);
    for (const QRect& outer : {panel, editorOuter})
        EXPECT_TRUE(screen.contains(outer)) << shown(outer);
    // The place written back at the close is the one the editor was given.
    EXPECT_EQ(inPixels(storedPlacement(settingsFile, kEditorSection)), editorOuter);
}
