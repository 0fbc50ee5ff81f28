// SPDX-License-Identifier: GPL-3.0-or-later
// The three sounds: the path boxes, the chooser and the players on the real media backend
// (offscreen and possibly without a sound device, so only the players' own state is seen here;
// the desktop tier listens for the sound itself).
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "ui_test_support.h"
#include "widgets/TMediaPlayer.h"

namespace {

struct Sound {
    QLineEdit* box;
    TMediaPlayer* player;
    QToolButton* chooser;
    QCheckBox* toggle;
};

std::vector<Sound> sounds(TfrmMain& form)
{
    return {
        {form.edtSoundPositiveWindow, form.mediaPositiveSound, form.btnLoadSoundPositiveWindow,
         form.cbxPlaySoundPositiveWindow},
        {form.edtSoundNegativeWindow, form.mediaNegativeSound, form.btnLoadSoundNegativeWindow,
         form.cbxPlaySoundNegativeWindow},
        {form.edtSoundMinuteToPlay, form.mediaMinuteToPlay, form.btnMinuteToPlayLoad,
         form.cbxMinuteToPlay},
    };
}

// The colour the box is painted with, taken near its right end where no text reaches.
QColor boxColour(QLineEdit* box)
{
    // Shown on its own page, so that it is laid out at its real size.
    auto* form = qobject_cast<TfrmMain*>(box->window());
    for (int page = 0; page < form->TabbedNotebook1->count(); ++page) {
        if (form->TabbedNotebook1->widget(page)->isAncestorOf(box)) {
            form->TabbedNotebook1->setCurrentIndex(page);
        }
    }
    form->show();
    QCoreApplication::processEvents();
    const QImage image = box->grab().toImage();
    return image.pixelColor(image.width() - 6, image.height() / 2);
}

bool isRed(QLineEdit* box)
{
    return boxColour(box) == QColor(255, 0, 0);
}

bool isWhite(QLineEdit* box)
{
    const QColor c = boxColour(box);
    return c.red() > 240 && c.green() > 240 && c.blue() > 240;
}

}  // namespace

class ShellSoundTest : public QObject {
    Q_OBJECT
private slots:
    void pathBoxShowsWhetherTheFileExists_data();
    void pathBoxShowsWhetherTheFileExists();
    void typingKeepsTheBoxRedUntilTheFileIsNamed();
    void emptyPathsFromTheSettingsLeaveTheBoxesAlone();
    void chooserOpensThePlayerOnTheChosenFile();
    void cancellingTheChooserChangesNothing();
    void unplayableFileShowsThePlayersErrorAndClosesIt();
    void playerPlaysFromTheStartOnlyWhileOpen();
    void typedChimePathIsNotOpened();
};

void ShellSoundTest::pathBoxShowsWhetherTheFileExists_data()
{
    QTest::addColumn<QString>("target");  // relative to the program folder; "" = empty box
    QTest::addColumn<bool>("exists");
    QTest::newRow("file") << QStringLiteral("Sounds/tone.wav") << true;
    QTest::newRow("link to a file") << QStringLiteral("link.wav") << true;
    QTest::newRow("missing file") << QStringLiteral("Sounds/none.wav") << false;
    QTest::newRow("folder") << QStringLiteral("Sounds") << false;
    QTest::newRow("dangling link") << QStringLiteral("dangling.wav") << false;
    QTest::newRow("empty box") << QString() << false;
}

void ShellSoundTest::pathBoxShowsWhetherTheFileExists()
{
    QFETCH(QString, target);
    QFETCH(bool, exists);
    MainFormFixture f;
    QVERIFY(QDir(f.programFolder()).mkpath(QStringLiteral("Sounds")));
    f.writeWav(QStringLiteral("Sounds/tone.wav"));
    QVERIFY(
        QFile::link(f.path(QStringLiteral("Sounds/tone.wav")), f.path(QStringLiteral("link.wav"))));
    QVERIFY(
        QFile::link(f.path(QStringLiteral("gone.wav")), f.path(QStringLiteral("dangling.wav"))));
    TfrmMain& form = f.create();
    const QString path = target.isEmpty() ? QString() : f.path(target);

    for (const Sound& sound : sounds(form)) {
        const QString otherText = QStringLiteral("elsewhere");
        const QString playerFile = sound.player->fileName();
        const bool toggled = sound.toggle->isChecked();
        // Start from the other colour, so the check has to change it.
        sound.box->setText(exists ? QStringLiteral("/nonexistent/x.wav")
                                  : f.path(QStringLiteral("Sounds/tone.wav")));
        QCOMPARE(isRed(sound.box), exists);
        form.setStatusText(0, otherText);

        sound.box->setText(path);
        if (exists) {
            QVERIFY(isWhite(sound.box));
            QCOMPARE(form.statusText(0), otherText);
        } else {
            QVERIFY(isRed(sound.box));
            QCOMPARE(form.statusText(0), path + QStringLiteral(" does not exist."));
        }
        // Only a mark: the player and the switch stay as they were.
        QCOMPARE(sound.player->fileName(), playerFile);
        QVERIFY(!sound.player->isOpen());
        QCOMPARE(sound.toggle->isChecked(), toggled);
    }
}

void ShellSoundTest::emptyPathsFromTheSettingsLeaveTheBoxesAlone()
{
    // Loading an empty value into the empty box is no change: no mark, no notice. A missing
    // file that is named is a change and is marked.
    MainFormFixture f;
    f.writeFile(QStringLiteral("dwellmark.ini"),
                "[MainSettings]\r\nSoundFileMinuteToPlay=\r\n[Points]\r\n"
                "SoundPositiveWindowFileName=\r\nSoundNegativeWindowFileName=" +
                    f.path(QStringLiteral("gone.wav")).toUtf8() + "\r\n");
    TfrmMain& form = f.create();
    QCOMPARE(form.edtSoundMinuteToPlay->text(), QString());
    QVERIFY(isWhite(form.edtSoundMinuteToPlay));
    QVERIFY(isWhite(form.edtSoundPositiveWindow));
    QVERIFY(isRed(form.edtSoundNegativeWindow));
    QCOMPARE(form.statusText(0), f.path(QStringLiteral("gone.wav")) + " does not exist.");

    MainFormFixture onlyEmpty;
    onlyEmpty.writeFile(QStringLiteral("dwellmark.ini"),
                        "[MainSettings]\r\nSoundFileMinuteToPlay=\r\n[Points]\r\n"
                        "SoundPositiveWindowFileName=\r\nSoundNegativeWindowFileName=\r\n");
    TfrmMain& quiet = onlyEmpty.create();
    for (const Sound& sound : sounds(quiet)) QVERIFY(isWhite(sound.box));
    QVERIFY2(!quiet.statusText(0).endsWith(QStringLiteral(" does not exist.")),
             qPrintable(quiet.statusText(0)));
}

void ShellSoundTest::typingKeepsTheBoxRedUntilTheFileIsNamed()
{
    MainFormFixture f;
    f.writeWav(QStringLiteral("ab.wav"));
    TfrmMain& form = f.create();
    QLineEdit* box = form.edtSoundPositiveWindow;
    box->clear();
    box->setText(f.path(QStringLiteral("a")));
    QVERIFY(isRed(box));
    QTest::keyClicks(box, QStringLiteral("b.wa"));
    QVERIFY(isRed(box));
    QCOMPARE(form.statusText(0), f.path(QStringLiteral("ab.wa does not exist.")));
    QTest::keyClick(box, Qt::Key_V);
    QVERIFY(isWhite(box));
    QCOMPARE(form.statusText(0), f.path(QStringLiteral("ab.wa does not exist.")));
}

void ShellSoundTest::chooserOpensThePlayerOnTheChosenFile()
{
    MainFormFixture f;
    QVERIFY(QDir(f.programFolder()).mkpath(QStringLiteral("elsewhere")));
    f.writeWav(QStringLiteral("elsewhere/one.wav"));
    f.writeWav(QStringLiteral("elsewhere/two.wav"));
    TfrmMain& form = f.create();
    const std::vector<Sound> all = sounds(form);

    for (std::size_t chosen = 0; chosen < all.size(); ++chosen) {
        const QString file = f.path(chosen % 2 ? QStringLiteral("elsewhere/two.wav")
                                               : QStringLiteral("elsewhere/one.wav"));
        QStringList texts;
        QStringList opened;
        for (const Sound& s : all) {
            texts << s.box->text();
            opened << s.player->openedFile();
        }
        f.dialogs.openFileAnswers = {file};
        QTest::mouseClick(all[chosen].chooser, Qt::LeftButton);

        // The dialog always starts in the program folder, whatever was chosen before.
        QCOMPARE(f.dialogs.openFileFolders.size(), static_cast<qsizetype>(chosen + 1));
        QCOMPARE(f.dialogs.openFileFolders.back(), f.programFolder());
        QVERIFY(f.dialogs.errors.isEmpty());
        for (std::size_t i = 0; i < all.size(); ++i) {
            const Sound& s = all[i];
            if (i == chosen) {
                QCOMPARE(s.box->text(), file);
                QVERIFY(isWhite(s.box));
                QVERIFY(s.player->isOpen());
                QCOMPARE(s.player->fileName(), file);
                QCOMPARE(s.player->openedFile(), file);
            } else {
                QCOMPARE(s.box->text(), texts[static_cast<qsizetype>(i)]);
                QCOMPARE(s.player->openedFile(), opened[static_cast<qsizetype>(i)]);
            }
            QVERIFY(!s.toggle->isChecked());
        }
    }

    // Choosing the path a red box already holds, after the file appeared, clears the mark.
    QLineEdit* box = form.edtSoundNegativeWindow;
    box->setText(f.path(QStringLiteral("late.wav")));
    QVERIFY(isRed(box));
    f.writeWav(QStringLiteral("late.wav"));
    f.dialogs.openFileAnswers = {f.path(QStringLiteral("late.wav"))};
    form.btnLoadSoundNegativeWindowClick();
    QVERIFY(isWhite(box));
    QCOMPARE(form.mediaNegativeSound->openedFile(), f.path(QStringLiteral("late.wav")));
}

void ShellSoundTest::cancellingTheChooserChangesNothing()
{
    MainFormFixture f;
    f.writeWav(QStringLiteral("tone.wav"));
    TfrmMain& form = f.create();
    form.edtSoundMinuteToPlay->setText(f.path(QStringLiteral("tone.wav")));
    form.mediaMinuteToPlay->setFileName(f.path(QStringLiteral("tone.wav")));
    QVERIFY(form.mediaMinuteToPlay->open());
    form.setStatusText(0, QStringLiteral("before"));

    form.btnMinuteToPlayLoadClick();  // no answer: cancelled
    QCOMPARE(f.dialogs.openFileFolders.size(), 1);
    QCOMPARE(form.edtSoundMinuteToPlay->text(), f.path(QStringLiteral("tone.wav")));
    QCOMPARE(form.mediaMinuteToPlay->openedFile(), f.path(QStringLiteral("tone.wav")));
    QCOMPARE(form.statusText(0), QStringLiteral("before"));
    QVERIFY(f.dialogs.errors.isEmpty());
}

void ShellSoundTest::unplayableFileShowsThePlayersErrorAndClosesIt()
{
    MainFormFixture f;
    f.writeWav(QStringLiteral("good.wav"));
    f.writeFile(QStringLiteral("notes.wav"), QByteArray("just some text, not a sound\n"));
    TfrmMain& form = f.create();
    f.dialogs.openFileAnswers = {f.path(QStringLiteral("good.wav")),
                                 f.path(QStringLiteral("notes.wav"))};
    form.btnLoadSoundPositiveWindowClick();
    QVERIFY(form.mediaPositiveSound->isOpen());

    form.btnLoadSoundPositiveWindowClick();
    QCOMPARE(f.dialogs.errors.size(), 1);
    const QString error = f.dialogs.errors.front();
    const QString prefix =
        QStringLiteral("Cannot play \"%1\": ").arg(f.path(QStringLiteral("notes.wav")));
    QVERIFY2(error.startsWith(prefix) && error.size() > prefix.size(), qPrintable(error));
    QCOMPARE(form.mediaPositiveSound->errorString(), error);
    // The box keeps the chosen path (the file exists, so it is not red); the player is closed.
    QCOMPARE(form.edtSoundPositiveWindow->text(), f.path(QStringLiteral("notes.wav")));
    QVERIFY(isWhite(form.edtSoundPositiveWindow));
    QVERIFY(!form.mediaPositiveSound->isOpen());
    form.mediaPositiveSound->play();
    QCOMPARE(form.mediaPositiveSound->playCount(), 0);
    QVERIFY(!form.cbxPlaySoundPositiveWindow->isChecked());
    QVERIFY(!form.mediaNegativeSound->isOpen());
    QVERIFY(!form.mediaMinuteToPlay->isOpen());
}

void ShellSoundTest::playerPlaysFromTheStartOnlyWhileOpen()
{
    MainFormFixture f;
    f.writeWav(QStringLiteral("tone.wav"), 3000);
    TMediaPlayer player;
    auto* playButton = player.findChild<QToolButton*>(QStringLiteral("playButton"));
    QVERIFY(playButton);

    // Closed: nothing plays, the buttons are off.
    QVERIFY(!playButton->isEnabled());
    player.setFileName(f.path(QStringLiteral("tone.wav")));
    player.play();
    QCOMPARE(player.playCount(), 0);
    QVERIFY(!player.isPlaying());

    QVERIFY2(player.open(), qPrintable(player.errorString()));
    // A plain wave needs no backend to be known playable; playing loads one, stopping lets
    // it go.
    QVERIFY(!player.hasBackend());
    QVERIFY(playButton->isEnabled());
    playButton->click();
    QCOMPARE(player.playCount(), 1);
    QTRY_VERIFY(player.isPlaying());
    QVERIFY(player.hasBackend());
    player.stop();
    QVERIFY(!player.isPlaying());
    QVERIFY(!player.hasBackend());
    player.play();
    QCOMPARE(player.playCount(), 2);
    QTRY_VERIFY(player.isPlaying());

    // A missing file: reported, and the player is closed rather than left on the old file.
    player.setFileName(f.path(QStringLiteral("missing.wav")));
    QVERIFY(!player.open());
    QCOMPARE(player.errorString(), QStringLiteral("Cannot play \"%1\": The file does not exist.")
                                       .arg(f.path(QStringLiteral("missing.wav"))));
    QVERIFY(!player.isOpen());
    QVERIFY(!player.isPlaying());
    QVERIFY(!playButton->isEnabled());
}

void ShellSoundTest::typedChimePathIsNotOpened()
{
    MainFormFixture f;
    f.writeWav(QStringLiteral("first.wav"));
    f.writeWav(QStringLiteral("second.wav"));
    TfrmMain& form = f.create();
    f.dialogs.openFileAnswers = {f.path(QStringLiteral("first.wav"))};
    form.btnMinuteToPlayLoadClick();
    form.edtSoundMinuteToPlay->setText(f.path(QStringLiteral("second.wav")));
    QVERIFY(isWhite(form.edtSoundMinuteToPlay));
    QCOMPARE(form.mediaMinuteToPlay->openedFile(), f.path(QStringLiteral("first.wav")));
}

QTEST_MAIN(ShellSoundTest)
#include "test_shell_sound.moc"
