// The main window controller's preferences window, default-viewer offer and
// start-up guide.
#include "shell/MainWndController.h"

#include "foundation/MainConfig.h"
#include "foundation/ZBBookmarkCache.h"
#include "platform/DefaultHandlers.h"
#include "platform/Resources.h"
#include "shell/FileAssociations.h"
#include "shell/AppDelegate.h"
#include "shell/FileAssociateTipsViewController.h"
#include "shell/GuideWindowController.h"
#include "shell/OptionWindowController.h"

#include <QTimer>

// Builds the preferences window on first use and keeps it in m_optionWindowController, so later
// calls return the same object. The environment is filled once: config and readable types are read
// from the delegate at that moment, with null and an empty list when there is no delegate, while
// the lambdas ask again each time they run.
OptionWindowController *MainWndController::optionWindowController()
{
    if (!m_optionWindowController) {
        AppDelegate *delegate = AppDelegate::sharedDelegate();
        OptionWindowController::Environment env;
        env.config = delegate ? delegate->mainConfig() : nullptr;
        env.readableTypes = delegate ? delegate->allowedFileTypes() : QStringList();
        env.sandboxed = ZBBookmarkCache::defaultCache().isSandBoxed();
        env.isOurs = [](const QString &type) { return AppDelegate::fileTypeAssociated(type); };
        // Returns the message for the user, where a null string means success. The delegate is
        // looked up on each run instead of being captured, and without one nothing is applied and
        // no message results.
        env.applyAssociations = [](const QStringList &types) {
            AppDelegate *d = AppDelegate::sharedDelegate();
            if (!d)
                return QString();
            QStringList failed;
            FileAssociations::makeFileAssociateForFileTypes(DesktopHandlerAccess::desktop(), types, d->allowedFileTypes(),
                                                            d->mainConfig(), &failed);
            if (failed.isEmpty())
                return QString();
            // Some types were refused. A program the desktop has no entry for gets the explanation
            // about installing; otherwise the refused types are listed, as in "image/png,
            // image/gif".
            const QString own = DefaultHandlers::ownApplicationId();
            if (!DefaultHandlers::isInstalled(own))
                return Resources::string(QStringLiteral("IDS_FileAssociationNotInstalled"));
            return QStringLiteral("The desktop did not take the default application for: %1").arg(failed.join(QStringLiteral(", ")));
        };
        env.desktopKnowsProgram = [] { return DefaultHandlers::isInstalled(DefaultHandlers::ownApplicationId()); };
        m_optionWindowController = std::make_unique<OptionWindowController>(std::move(env), m_window);
        setOptionsWindow(m_optionWindowController->optionWindow());
    }
    return m_optionWindowController.get();
}

void MainWndController::showOptionWindowWithTabType(qint64 tabType, bool associateAllFileTypes)
{
    optionWindowController()->showWithTabType(tabType, associateAllFileTypes);
}

void MainWndController::checkAndShowFileAssociateTips()
{
    AppDelegate *delegate = AppDelegate::sharedDelegate();
    MainConfig *config = delegate ? delegate->mainConfig() : nullptr;
    if (!config || config->defaultViewerConfigured() || ZBBookmarkCache::defaultCache().isSandBoxed())
        return;
    // Run from a build folder the desktop does not know this program and
    // could not make it the default of anything: no offer then.
    if (!DefaultHandlers::isInstalled(DefaultHandlers::ownApplicationId()))
        return;
    // Already the default of every type the desktop lets it take: nothing to offer.
    const QString own = DefaultHandlers::ownApplicationId();
    // One type decides: if this program is listed among the handlers of image/png but another is
    // its default, the offer is made. Types whose handlers do not list this program are passed
    // over, so if none lists it, allOurs stays true and no offer appears.
    bool allOurs = true;
    for (const QString &type : delegate->allowedFileTypes()) {
        if (DefaultHandlers::allHandlers(type).contains(own) && DefaultHandlers::defaultHandler(type) != own) {
            allOurs = false;
            break;
        }
    }
    if (allOurs)
        return;
    if (!m_fileAssociateTips) {
        FileAssociateTipsViewController::Actions actions;
        actions.config = config;
        actions.appName = delegate->appName();
        actions.associateAll = [] {
            if (AppDelegate *d = AppDelegate::sharedDelegate())
                d->makeFileAssoicateForFileTypes(d->allowedFileTypes());
        };
        // Opens tab 3 of the preferences with every association row checked. The lambda uses this
        // object, which owns the tips controller.
        actions.configure = [this] { showOptionWindowWithTabType(3, true); };
        actions.currentShowMode = [this] { return int(showMode()); };
        m_fileAssociateTips = std::make_unique<FileAssociateTipsViewController>(std::move(actions));
    }
    // Set on every call, since the controller is kept while the content view may have been
    // replaced.
    m_fileAssociateTips->setParentView(contentView());
    m_fileAssociateTips->show(true);
}

void MainWndController::showGuideSheetIfWanted()
{
    // A guide that was made once stays in m_guide, which also keeps a second sheet from being
    // started.
    if (m_guide || !GuideWindowController::showGuide())
        return;
    if (!m_window || !m_window->isVisible()) {
        // Not on screen yet (launch still running): ask again shortly, for a while.
        if (++m_guideAttempts < 20)
            QTimer::singleShot(500, this, [this] { showGuideSheetIfWanted(); });
        return;
    }
    m_guide = std::make_unique<GuideWindowController>(m_window);
    m_guide->beginSheet();
}
