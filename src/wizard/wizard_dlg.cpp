#include "wizard/wizard_dlg.h"

#include <QCloseEvent>
#include <QListWidgetItem>

#include "ui_wizard_dlg.h"
#include "workspace/qt_text.h"
#include "workspace/tab_order.h"

namespace tessaport {

TWizardDlg::TWizardDlg(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TWizardDlg>()) {
    ui_->setupUi(this);
    connect(ui_->btnBack, &QPushButton::clicked, this, [this] { btnBackClick(); });
    connect(ui_->btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    connect(ui_->btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

TWizardDlg::~TWizardDlg() = default;

QWidget& TWizardDlg::WorkPanel() {
    return *ui_->pnlWork;
}

void TWizardDlg::SetSteps(const TSteps& steps, int index) {
    ui_->wimg1->clear();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // A step whose two lines say the same shows it once.
        const std::string caption =
            steps[i].first == steps[i].second ? steps[i].first : steps[i].first + "\n" + steps[i].second;
        auto* item = new QListWidgetItem(ToQt(caption), ui_->wimg1);
        QFont font = item->font();
        font.setBold(static_cast<int>(i) == index);
        item->setFont(font);
        item->setFlags(Qt::ItemIsEnabled);
    }
    if (index >= 0 && index < static_cast<int>(steps.size())) {
        ui_->wimg1->item(index)->setBackground(palette().highlight());
        ui_->wimg1->item(index)->setForeground(palette().highlightedText());
        setWindowTitle(ToQt(steps[static_cast<std::size_t>(index)].first));
    }
}

void TWizardDlg::showEvent(QShowEvent* event) {
    if (!buttonsLastInTabOrder_) {
        PutRowLastInTabOrder(*ui_->layButtons);
        buttonsLastInTabOrder_ = true;
    }
    QDialog::showEvent(event);
}

void TWizardDlg::HideBack() {
    ui_->btnBack->hide();
}

void TWizardDlg::btnBackClick() {
    if (OnBack) OnBack();
}

void TWizardDlg::btnNextClick() {
    if (OnNext) OnNext();
}

void TWizardDlg::btnCancelClick() {
    close();
}

// Escape closes the page like Cancel, and so the whole wizard.
void TWizardDlg::reject() {
    close();
}

void TWizardDlg::closeEvent(QCloseEvent* event) {
    // Not QDialog's handler: it calls reject(), which here closes again, and
    // the nested close is refused, so the page would never close.
    event->accept();
    if (OnClose) OnClose();
    QDialog::reject();
}

}  // namespace tessaport
