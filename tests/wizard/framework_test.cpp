// The wizard's framework: loading never counts as a user change, sub-
// controllers load after and save before their parent, validation stops at
// the first refusal, and a missing control or a wrong package is named.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QWidget>

#include <string>
#include <vector>

#include "platform/error.h"
#include "wizard/framework/data_convert_controller.h"
#include "wizard/framework/control_package.h"
#include "workspace/support/qt_test_app.h"

namespace tessaport {
namespace {

using test::QtTestApp;

// Log shared by every TRecordingController and kept for the whole program, so a test must clear it
// before it drives controllers; its entries then list the hooks in the order the framework called
// them.
std::vector<std::string> g_calls;

// Binds its combo by object name; FindControl throws a TError that names both the control and the
// form when the name is absent, as the last test checks.
class TComboPackage : public TUIPackage {
public:
    void InitByForm(QWidget& form) override { combo = FindControl<QComboBox>(form, "cbbThing"); }
    QComboBox* combo = nullptr;
};

class TComboView : public TDataConvertView {
public:
    explicit TComboView(QComboBox& combo) : combo_(combo) {
        // The change event is registered under "OnChange" on the combo before any signal is
        // connected to it.
        RegisterEvent(combo, "OnChange");
        // The third argument ties the connection to the object Context() returns, so Qt removes
        // the connection when that object is destroyed.
        QObject::connect(&combo, &QComboBox::currentTextChanged, &Context(), [this] { DoChange(&combo_); });
    }
    QComboBox& combo_;
};

class TRecordingController : public TDataConvertController {
public:
    // Only a controller built with valid false refuses Validate; the validation test builds just
    // one such controller, "first".
    TRecordingController(std::string name, bool valid = true) : name_(std::move(name)), valid_(valid) {}
    void LoadSessionOptions() override { g_calls.push_back("load " + name_); }
    void SaveSessionOptions() override { g_calls.push_back("save " + name_); }
    bool Validate() override {
        g_calls.push_back("validate " + name_);
        return valid_;
    }
    // Left empty because the base class throws for a controller that has sub-controllers and no
    // override of this hook, as the last test shows.
    void InitUIForSubControllers() override {}

private:
    std::string name_;
    bool valid_;
};

class TComboController : public TDataConvertController {
public:
    void CreateView() override {
        // The two names only feed the error text: a wrong package gives "Cast Error: TUIPackage to
        // TComboPackage, Real type: TPartUIPackage", and Init reaches this cast.
        auto& package = PackageAs<TComboPackage>(*Package(), "TUIPackage", "TComboPackage");
        SetView(std::make_unique<TComboView>(*package.combo));
    }
    void LoadSessionOptions() override {
        // While the guard lives, the currentTextChanged raised by setCurrentIndex does not reach
        // OnChange; the test also checks that the combo's signals are not left blocked afterwards.
        TEventsSuspended suspended(View());
        // Index 1 of the items "a", "b", "c" is "b".
        static_cast<TComboView*>(View())->combo_.setCurrentIndex(1);
    }
};

TEST(WizardFramework, LoadingIsNoUserChangeButTheSameChoiceByHandIs) {
    QtTestApp();
    QWidget page;
    page.setObjectName("TTestDlg");
    // The page is the Qt parent, so it deletes the combo.
    auto* combo = new QComboBox(&page);
    combo->setObjectName("cbbThing");
    combo->addItems({"a", "b", "c"});

    TComboPackage package;
    package.InitByForm(page);
    TComboController controller;
    int changes = 0;
    controller.OnChange = [&](QObject*) { ++changes; };
    controller.Init(package);

    controller.LoadAll();
    EXPECT_EQ(combo->currentText(), "b");
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(combo->signalsBlocked());

    // The same signal path, driven by hand and outside any guard, counts exactly once.
    combo->setCurrentIndex(2);
    EXPECT_EQ(changes, 1);
}

TEST(WizardFramework, SubControllersLoadAfterAndSaveBeforeTheirParentAndValidationStopsAtTheFirstRefusal) {
    TRecordingController parent("parent"), first("first", false), second("second");
    parent.AddSubController(first);
    parent.AddSubController(second);
    TRecordingController other("other");
    TConvertSessionFormMapper mapper;
    mapper.Add(parent);
    mapper.Add(other);

    // g_calls is global, so earlier output is dropped first.
    g_calls.clear();
    mapper.LoadAll();
    mapper.SaveAll();
    EXPECT_FALSE(mapper.ValidateAll());
    // Trace: LoadAll loads a parent before its sub-controllers, in the order they were added, and
    // then the next top-level controller. SaveAll saves the sub-controllers before their parent.
    // "first" refuses, so "second" and "other" are never validated.
    const std::vector<std::string> expected = {"load parent",     "load first",     "load second", "load other",
                                               "save first",      "save second",    "save parent", "save other",
                                               "validate parent", "validate first"};
    EXPECT_EQ(g_calls, expected);
}

class TFailingController : public TDataConvertController {
public:
    // LoadAll does not pass this text on; it raises its own "Can not load session".
    void LoadSessionOptions() override { throw TError("disk gone"); }
};

TEST(WizardFramework, FailuresNameTheControlThePackageAndTheSession) {
    QtTestApp();
    QWidget page;
    page.setObjectName("TOpenTableDlg");
    TComboPackage package;
    try {
        package.InitByForm(page);
        FAIL();
    } catch (const TError& error) {
        EXPECT_STREQ(error.what(), "Can not find 'cbbThing' in 'TOpenTableDlg'");
    }

    // A package of a type other than TComboPackage, used to make the cast fail.
    TPartUIPackage wrong;
    TComboController controller;
    try {
        controller.Init(wrong);
        FAIL();
    } catch (const TError& error) {
        EXPECT_STREQ(error.what(), "Cast Error: TUIPackage to TComboPackage, Real type: TPartUIPackage");
    }

    TFailingController failing;
    try {
        failing.LoadAll();
        FAIL();
    } catch (const TError& error) {
        EXPECT_STREQ(error.what(), "Can not load session");
    }

    // Plain base controllers with no override of InitUIForSubControllers.
    TDataConvertController parent;
    TDataConvertController child;
    parent.AddSubController(child);
    try {
        parent.Init(wrong);
        FAIL();
    } catch (const TError& error) {
        EXPECT_STREQ(error.what(), "Should inherited InitUIForSubControllers for TDataConvertController");
    }
}

}  // namespace
}  // namespace tessaport
