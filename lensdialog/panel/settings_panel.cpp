#include "settings_panel.h"

#include "dialog_messages.h"
#include "lens_settings_store.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace corvato {

SettingsPanel::SettingsPanel(QObject* dialog, QWidget* parent) : QWidget(parent), dialog_(dialog) {
    auto* grid = new QGridLayout(this);
    preview_ = new QWidget(this);
    preview_->setMinimumSize(160, 120);
    compare_ = new QPushButton(QString::fromUtf8("比較..."), this);
    lensList_ = new QComboBox(this);
    rotationLabel_ = new QLabel(QString::fromUtf8("回転"), this);
    rotation_ = new QSlider(Qt::Vertical, this);
    rotation_->setRange(-100, 100);
    rotation_->setSingleStep(1);
    rotation_->setPageStep(25);
    rotation_->setTickPosition(QSlider::TicksBothSides);
    rotation_->setInvertedAppearance(true);  // −100 at the top, as the slider reads
    grid->addWidget(compare_, 0, 0);
    grid->addWidget(preview_, 0, 1, 2, 1);
    grid->addWidget(rotationLabel_, 0, 2);
    grid->addWidget(rotation_, 1, 2);
    grid->addWidget(new QLabel(QString::fromUtf8("レンズ種別:"), this), 2, 0);
    grid->addWidget(lensList_, 2, 1);
    connect(compare_, &QPushButton::clicked, this, [this] {
        if (state_ != nullptr) emit compareRequested();
    });
    connect(lensList_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) PostWindowMessage(dialog_, kUmLensChanged, 0, index);
    });
    RefreshControls();
}

SettingsPanel::~SettingsPanel() = default;

bool SettingsPanel::ReadLensInformation(const std::string& folder) {
    lenses_ = ListLensInfoFiles(folder);
    const QSignalBlocker quiet(lensList_);
    lensList_->clear();
    for (const LensInfo& lens : lenses_) lensList_->addItem(QString::fromStdString(lens.name));
    if (lenses_.empty()) return true;
    const int stored = FindLensByNamePrefix(lenses_, StoredLensType());
    lensList_->setCurrentIndex(stored >= 0 ? stored : 0);
    PostWindowMessage(dialog_, kUmLensChanged, 0, lensList_->currentIndex());
    return true;
}

int SettingsPanel::CurrentLensIndex() const { return lensList_->currentIndex(); }

void SettingsPanel::ShowPhoto(LensPhotoState* state) {
    state_ = state;
    RefreshControls();
}

void SettingsPanel::LensChosen(const LensInfo& lens) {
    const bool turns = !lens.dontConvert && lens.viewType != 3;
    rotation_->setEnabled(turns);
    rotationLabel_->setEnabled(turns);
    rotation_->setValue(0);
}

int SettingsPanel::RotationPosition() const { return rotation_->value(); }

void SettingsPanel::RefreshControls() { compare_->setEnabled(state_ != nullptr); }

}  // namespace corvato
