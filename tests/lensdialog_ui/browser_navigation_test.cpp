// The file browser driven through its widgets: what a folder lists, how the keys, the fields and the
// buttons move the choice and the folder, and what the browser announces about it.
#include "browser_test_support.h"
#include "corvato_strings.h"
#include "event_pump.h"
#include "file_browser.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using corvato::FileBrowser;

namespace {

// Builds a temporary folder holding picture names in mixed case, hidden entries, non-pictures, two
// folders and one nested picture. It shows a browser on that folder and records each announced
// choice, folder and acceptance in chosen, folders and accepted.
class BrowserNavigation : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        const QByteArray jpeg = browser_test::JpegBytes(64, 48);
        // b.jpg and A.JPG test matching and sorting that ignore case; README has no dot, so only
        // the "*.*" filter lists it.
        for (const char* name : {"b.jpg", "A.JPG", "c.jpeg", ".hidden.jpg", "notes.txt", "README"})
            ASSERT_TRUE(browser_test::WriteFile(Path(name), jpeg));
        // sub listed before Zeta, like A.JPG before b.jpg, shows that the listing ignores case: a
        // plain byte order would put the capitals first.
        for (const char* name : {"sub", "Zeta", ".hidden-folder"}) ASSERT_TRUE(QDir(folder.path()).mkdir(name));
        ASSERT_TRUE(browser_test::WriteFile(Path("sub/inner.jpg"), jpeg));

        browser = std::make_unique<FileBrowser>();
        browser->SetFilterText(CorvatoStrings().Text(corvato_string::kFileFilter));
        browser->resize(900, 700);
        browser->show();
        browser->SetFolder(folder.path());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(browser.get()));
        ASSERT_NE(List(), nullptr);
        // The folder is read asynchronously, so this waits until rows exist under the root before
        // anything relies on them.
        PumpUntil([this] { return List()->model()->rowCount(List()->rootIndex()) > 0; });
        PumpFor(20);  // the list lays its items out
        // These are connected only after the first folder has loaded, so each test starts with all
        // three lists empty and sees just its own announcements.
        QObject::connect(browser.get(), &FileBrowser::selectionChanged, [this](const QString& p) { chosen << p; });
        QObject::connect(browser.get(), &FileBrowser::folderChanged, [this](const QString& p) { folders << p; });
        QObject::connect(browser.get(), &FileBrowser::fileActivated, [this](const QString& p) { accepted << p; });
        ASSERT_NE(List(), nullptr);
        // Key tests start with the list focused, as it would be after a user clicked into it.
        List()->setFocus();
    }

    // cleanPath makes these strings match the paths the browser announces; Path(".") is the folder
    // itself.
    QString Path(const QString& name) const { return QDir::cleanPath(folder.filePath(name)); }
    QListView* List() const { return browser->findChild<QListView*>(); }
    // Relies on findChildren returning the folder field first and the name field second; if the
    // browser's widgets are created in another order, these two swap.
    QLineEdit* NameField() const { return browser->findChildren<QLineEdit*>().value(1); }
    QLineEdit* FolderField() const { return browser->findChildren<QLineEdit*>().value(0); }
    // Reads the display names of the rows under the list's root index, which are the current
    // folder's entries in the order shown, not the whole model.
    QStringList Listed() const {
        QStringList names;
        const QModelIndex root = List()->rootIndex();
        for (int row = 0; row < List()->model()->rowCount(root); ++row)
            names << List()->model()->index(row, 0, root).data().toString();
        return names;
    }
    QString CurrentName() const { return List()->currentIndex().data().toString(); }

    QTemporaryDir folder;
    std::unique_ptr<FileBrowser> browser;
    QStringList chosen, folders, accepted;
};

TEST_F(BrowserNavigation, ListsFoldersFirstThenTheFilterTypesByNameWithoutHiddenEntries) {
    struct Case { int filter; QStringList listed; };
    const Case cases[] = {
        // Patterns match whatever the case of the name; folders are always listed.
        {0, {"sub", "Zeta", "A.JPG", "b.jpg", "c.jpeg"}},
        // "*.*" takes names without a dot as well.
        {1, {"sub", "Zeta", "A.JPG", "b.jpg", "c.jpeg", "notes.txt", "README"}},
    };
    auto* types = browser->findChild<QComboBox*>();
    ASSERT_NE(types, nullptr);
    ASSERT_EQ(types->count(), 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        // Listed() is read straight after the switch with no events pumped, so the new filter must
        // apply at once.
        types->setCurrentIndex(c.filter);
        EXPECT_EQ(Listed(), c.listed);
    }
}

TEST_F(BrowserNavigation, TheArrowKeysChooseFilesAndAnnounceEachFullPathOnce) {
    // End reaches the last entry, c.jpeg, and each Left steps back one, to b.jpg and then A.JPG;
    // each file is announced as it becomes current.
    QTest::keyClick(List(), Qt::Key_End);
    QTest::keyClick(List(), Qt::Key_Left);
    QTest::keyClick(List(), Qt::Key_Left);
    EXPECT_EQ(chosen, QStringList({Path("c.jpeg"), Path("b.jpg"), Path("A.JPG")}));
    // Onto a folder: a folder is opened, not chosen; the file stays the choice.
    QTest::keyClick(List(), Qt::Key_Left);
    EXPECT_EQ(CurrentName(), "Zeta");
    EXPECT_EQ(chosen.size(), 3);
    EXPECT_EQ(browser->CurrentPath(), Path("A.JPG"));
    EXPECT_EQ(NameField()->text(), "A.JPG");
}

TEST_F(BrowserNavigation, TheSameChoiceIsAnnouncedOnlyOnce) {
    // A bare name, a full path and a click on the entry all select the same file, yet it is
    // announced only once.
    browser->SelectFile("b.jpg");
    browser->SelectFile(Path("b.jpg"));
    const QRect item = List()->visualRect(List()->currentIndex());
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_EQ(CurrentName(), "b.jpg");
    EXPECT_EQ(chosen, QStringList({Path("b.jpg")}));
}

TEST_F(BrowserNavigation, TypingANameChoosesTheFileItNames) {
    // keyClicks types one character at a time, so only the last announcement is checked, once the
    // whole name is in.
    QTest::keyClicks(NameField(), "c.jpeg");
    EXPECT_EQ(CurrentName(), "c.jpeg");
    EXPECT_EQ(chosen.value(chosen.size() - 1), Path("c.jpeg"));
    // A name of no file leaves nothing chosen in the list, and is announced as typed.
    QTest::keyClick(NameField(), Qt::Key_X);
    EXPECT_FALSE(List()->currentIndex().isValid());
    EXPECT_EQ(chosen.value(chosen.size() - 1), Path("c.jpegx"));
    // Enter asks to accept it all the same: refusing a missing file is the dialog's part.
    QTest::keyClick(NameField(), Qt::Key_Return);
    EXPECT_EQ(accepted, QStringList({Path("c.jpegx")}));
}

TEST_F(BrowserNavigation, EnterOrADoubleClickOpensAFolderAndAcceptsAFile) {
    browser->SelectFile("sub");  // a folder: shown as current, but nothing is chosen
    EXPECT_EQ(CurrentName(), "sub");
    EXPECT_TRUE(chosen.isEmpty());
    struct Case { const char* how; std::function<void()> act; };
    const std::vector<Case> cases = {
        {"Enter", [this] { QTest::keyClick(List(), Qt::Key_Return); }},
        {"a double click", [this] {
             const QPoint centre = List()->visualRect(List()->currentIndex()).center();
             // As the window system delivers one: press, release, then the double click and its release.
             QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, centre);
             QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, centre);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Each case starts again in the top folder, where row 0 is sub because folders are listed
        // first.
        browser->SetFolder(folder.path());
        folders.clear();
        accepted.clear();
        List()->setCurrentIndex(List()->model()->index(0, 0));
        ASSERT_EQ(CurrentName(), "sub");
        PumpFor(20);  // laid out: the item has a place to click
        c.act();
        // Opening sub must announce that folder exactly once and show only its own entries.
        EXPECT_EQ(browser->Folder(), Path("sub"));
        EXPECT_EQ(folders, QStringList({Path("sub")}));
        EXPECT_EQ(Listed(), QStringList({"inner.jpg"}));
        // Inside sub the only entry, inner.jpg, is row 0, so the same action now accepts a file
        // instead of opening a folder.
        List()->setCurrentIndex(List()->model()->index(0, 0));
        PumpFor(20);
        c.act();
        EXPECT_EQ(accepted, QStringList({Path("sub/inner.jpg")}));
        EXPECT_EQ(chosen.value(chosen.size() - 1), Path("sub/inner.jpg"));
    }
}

TEST_F(BrowserNavigation, UpReturnsToTheFolderAboveWithTheOneLeftChosen) {
    struct Case { const char* how; std::function<void()> act; };
    const std::vector<Case> cases = {
        {"the up button", [this] {
             auto* up = browser->findChild<QToolButton*>();
             ASSERT_NE(up, nullptr);
             QTest::mouseClick(up, Qt::LeftButton);
         }},
        {"Alt+Up", [this] { QTest::keyClick(List(), Qt::Key_Up, Qt::AltModifier); }},
        {"Backspace in the list", [this] { QTest::keyClick(List(), Qt::Key_Backspace); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Each case starts one level down; after going up, Path(".") is the top folder and the
        // folder just left becomes current.
        browser->SetFolder(Path("sub"));
        folders.clear();
        List()->setFocus();
        c.act();
        EXPECT_EQ(browser->Folder(), Path("."));
        EXPECT_EQ(folders, QStringList({Path(".")}));
        EXPECT_EQ(CurrentName(), "sub");
    }
    // Backspace in the file-name field edits the name.
    browser->SelectFile("b.jpg");
    // End puts the cursor after the last character, so Backspace removes the g while the folder
    // stays where it was.
    QTest::keyClick(NameField(), Qt::Key_End);
    QTest::keyClick(NameField(), Qt::Key_Backspace);
    EXPECT_EQ(browser->Folder(), Path("."));
    EXPECT_EQ(NameField()->text(), "b.jp");
}

TEST_F(BrowserNavigation, ATypedFolderIsOpenedAndANameOfNoFolderIsRefused) {
    // selectAll makes the typed path replace the field's text instead of being added to it.
    FolderField()->selectAll();
    QTest::keyClicks(FolderField(), Path("Zeta"));
    QTest::keyClick(FolderField(), Qt::Key_Return);
    EXPECT_EQ(browser->Folder(), Path("Zeta"));
    EXPECT_EQ(folders, QStringList({Path("Zeta")}));

    FolderField()->selectAll();
    QTest::keyClicks(FolderField(), Path("no such folder"));
    QTest::keyClick(FolderField(), Qt::Key_Return);
    EXPECT_EQ(browser->Folder(), Path("Zeta"));
    EXPECT_EQ(FolderField()->text(), Path("Zeta"));  // the field shows where the browser still is
    EXPECT_EQ(folders.size(), 1);
}

TEST_F(BrowserNavigation, FilesCopiedInAppearAndRemovedOnesGoWithTheChoiceKept) {
    browser->SelectFile("c.jpeg");
    ASSERT_TRUE(browser_test::WriteFile(Path("d.jpg"), browser_test::JpegBytes(64, 48)));
    // Changes on disk reach the list asynchronously; the result of PumpUntil is checked, so a
    // timeout fails the test instead of letting the checks race.
    EXPECT_TRUE(PumpUntil([this] { return Listed().contains("d.jpg"); }));
    ASSERT_TRUE(QFile::remove(Path("b.jpg")));
    EXPECT_TRUE(PumpUntil([this] { return !Listed().contains("b.jpg"); }));
    EXPECT_EQ(Listed(), QStringList({"sub", "Zeta", "A.JPG", "c.jpeg", "d.jpg"}));
    EXPECT_EQ(CurrentName(), "c.jpeg");
    // Neither the added nor the removed file announces the choice again, and the folder is not
    // announced again either.
    EXPECT_EQ(chosen, QStringList({Path("c.jpeg")}));
    EXPECT_TRUE(folders.isEmpty());
}

TEST_F(BrowserNavigation, TypedFolderPathsAreCompletedFromTheFoldersThere) {
    FolderField()->selectAll();
    // The lowercase "ze" still completes to Zeta, which shows that folder completion ignores case.
    QTest::keyClicks(FolderField(), Path(".") + "/ze");
    QCompleter* completer = FolderField()->completer();
    ASSERT_NE(completer, nullptr);
    EXPECT_EQ(completer->completionCount(), 1);
    EXPECT_EQ(completer->currentCompletion(), Path("Zeta"));
}

}  // namespace
