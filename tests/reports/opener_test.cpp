// The compound dialogs opened from the reports window belong to the window
// that opened them, not to the main window they were made under: the window
// manager keeps the opener directly below them and gives it the focus back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWindow>

#include "categories/EditMember.h"
#include "categories/combine.h"
#include "categories/compcat.h"
#include "data/textforms.h"
#include "platform/opener.h"
#include "reports/report.h"
#include "support/dialogs.h"
#include "support/report_diary.h"

namespace zorvan {
namespace {

using dialogtest::Button;
using dialogtest::Click;
using dialogtest::WhenOpen;

TEST(DialogOpener, CompoundDialogsBelongToTheWindowThatOpenedThem) {
    fixtures::ReportDiary diary;
    diary.Day(DateToSerial(2006, 1, 9), true, {{"A", 60, 50}});
    diary.Compound("C", {"A"});
    // Made as the program makes them: every dialog a child of the main window.
    QWidget main;
    main.setWindowTitle("main");
    main.show();
    TfrmCompCat name(&main);
    TfrmEditMember member(&main);
    TfrmComb comb(&name, &member, &main);
    comb.CategoryList = nullptr;
    TfrmReport report(&comb, &main);
    report.OpenFrom(&main, &diary.days, &diary.compounds);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&report));

    dialogtest::Messages user;
    QWindow* combBelongsTo = nullptr;
    QWindow* nameBelongsTo = nullptr;
    QWindow* memberBelongsTo = nullptr;
    WhenOpen(&comb, [&] {
        combBelongsTo = comb.windowHandle()->transientParent();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&comb));
        WhenOpen(&name, [&] {
            nameBelongsTo = name.windowHandle()->transientParent();
            // What this dialog's checks tell the user belongs to it as well.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&name));
            EXPECT_EQ(platform::Opener(&main), &name);
            Click(Button(&name, "Cancel"));
        });
        Click(Button(&comb, "New"));
        // The member dialog, for the compound's first member.
        auto* list = dialogtest::List(&comb, "List");
        list->SelectOnly(0);
        auto* members = dialogtest::List(&comb, "Category");
        members->SelectOnly(0);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&comb));
        WhenOpen(&member, [&] {
            memberBelongsTo = member.windowHandle()->transientParent();
            Click(Button(&member, "Cancel"));
        });
        Click(Button(&comb, "EditItem"));
        Click(Button(&comb, "Cancel"));
    });
    Click(Button(&report, "comb"));
    EXPECT_EQ(combBelongsTo, report.windowHandle());
    EXPECT_EQ(nameBelongsTo, comb.windowHandle());
    EXPECT_EQ(memberBelongsTo, comb.windowHandle());
    EXPECT_TRUE(user.Shown.empty());
}

} // namespace
} // namespace zorvan
