/*
 * Builds the format controls as one row: a menu of types beside a stack of option pages. User
 * choices go from the widgets into the controller. In the other direction only the page number
 * comes back, through saveTabChanged, so code that sets the type itself must also move the menu.
 */
#include "viewer/save/ZBImageSaveParamView.h"

#include "platform/Resources.h"
#include "viewer/save/ZBImageSaveParamController.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QStackedWidget>

#include <algorithm>
#include <cmath>

namespace ZBImageSaveParamView {

namespace {

using Resources::text;

QLabel *plainLabel(const QString &s, QWidget *parent)
{
    auto *label = new QLabel(s, parent);
    // QLabel guesses the text format by default; plain text shows a string with markup-like
    // characters as written.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

QWidget *make(ZBImageSaveParamController &controller, QWidget *parent)
{
    auto *view = new QWidget(parent);
    view->setObjectName(QStringLiteral("saveAccessoryView"));
    auto *row = new QHBoxLayout(view);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(plainLabel(text("IDS_SAVE_FORMAT"), view));
    auto *format = new QComboBox(view);
    format->setObjectName(QStringLiteral("formatMenu"));
    for (const QVariantMap &t : controller.saveTypes())
        format->addItem(t.value(QStringLiteral("localized")).toString(), t.value(QStringLiteral("uti")));
    row->addWidget(format);

    // The pages must be added in the order of saveTab's numbers, 0 to 3, because saveTabChanged
    // drives setCurrentIndex directly.
    auto *groups = new QStackedWidget(view);
    groups->setObjectName(QStringLiteral("optionGroups"));
    groups->addWidget(new QWidget(groups));   // 0: no options

    auto qualityPage = [&](const char *least, const char *best, const QString &name) {
        auto *page = new QWidget(groups);
        auto *l = new QHBoxLayout(page);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(plainLabel(text("IDS_SAVE_QUALITY"), page));
        l->addWidget(plainLabel(text(least), page));
        auto *slider = new QSlider(Qt::Horizontal, page);
        slider->setObjectName(name);
        slider->setRange(0, 100);
        // Set before the connection below, so building the page writes nothing back: a stored
        // 0.854 shows as 85 but stays 0.854 until the slider moves.
        slider->setValue(int(std::lround(controller.saveQuality() * 100)));
        // Dividing by 100.0 keeps the fraction: 75 becomes 0.75, where an integer division would
        // give 0.
        QObject::connect(slider, &QSlider::valueChanged, slider,
                [&controller](int v) { controller.setSaveQuality(v / 100.0); });
        l->addWidget(slider);
        l->addWidget(plainLabel(text(best), page));
        groups->addWidget(page);
    };
    qualityPage("IDS_SAVE_LEAST", "IDS_SAVE_BEST", QStringLiteral("jpegQuality"));        // 1
    qualityPage("IDS_SAVE_LEAST", "IDS_SAVE_LOSSLESS", QStringLiteral("jp2Quality"));     // 2
    auto *tiffPage = new QWidget(groups);                                                  // 3
    auto *tl = new QHBoxLayout(tiffPage);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->addWidget(plainLabel(text("IDS_SAVE_COMPRESSION"), tiffPage));
    auto *compression = new QComboBox(tiffPage);
    compression->setObjectName(QStringLiteral("compressionMenu"));
    for (const QVariantMap &c : controller.saveCompressions())
        compression->addItem(c.value(QStringLiteral("localized")).toString(), c.value(QStringLiteral("compression")));
    // activated fires only on a user's choice. The item's data is stored, not its row: row 2 gives
    // 32773.
    QObject::connect(compression, &QComboBox::activated, compression, [&controller, compression](int i) {
        controller.setSaveCompression(compression->itemData(i).toInt());
    });
    tl->addWidget(compression);
    groups->addWidget(tiffPage);
    row->addWidget(groups, 1);

    // saveTabChanged reports later changes only, so the page for the present type is set by hand.
    groups->setCurrentIndex(controller.saveTab());
    // findData gives -1 for a type not in the menu, and max turns that into row 0, JPEG. This
    // changes only what is shown; the controller is not told.
    format->setCurrentIndex(std::max(0, format->findData(controller.saveType())));
    QObject::connect(&controller, &ZBImageSaveParamController::saveTabChanged, groups,
            &QStackedWidget::setCurrentIndex);
    QObject::connect(format, &QComboBox::activated, format,
            [&controller, format](int i) { controller.setSaveType(format->itemData(i).toString()); });
    return view;
}

} // namespace ZBImageSaveParamView
