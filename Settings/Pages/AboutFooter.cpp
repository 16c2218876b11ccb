/*
 * Builds a centred column of a feedback link above a version caption; a click on the link runs the
 * callback given at construction, and version() supplies the number in the caption.
 */
#include "Settings/Pages/AboutFooter.h"

#include "DesignSystem/FormButton.h"
#include "Settings/Pages/FormText.h"
#include "Utilities/BundleInfo.h"

#include <QVBoxLayout>

AboutFooter::AboutFooter(std::function<void()> sendFeedback, QWidget* parent)
    : QWidget(parent), m_link(new FormButton(QStringLiteral("Send Feedback…"), FormButton::Role::link)),
      m_version(FormText::caption(QStringLiteral("Morvex · v") + version(), FormText::Tone::secondary, false))
{
    setObjectName(QStringLiteral("aboutFooter"));
    m_link->setObjectName(QStringLiteral("sendFeedback"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 24);
    column->setSpacing(4);
    column->addWidget(m_link, 0, Qt::AlignHCenter);
    column->addWidget(m_version, 0, Qt::AlignHCenter);
    connect(m_link, &QPushButton::clicked, this, [sendFeedback = std::move(sendFeedback)] {
        // Calling an empty std::function throws, so a footer built without a callback ignores the
        // click.
        if (sendFeedback)
            sendFeedback();
    });
}

QString AboutFooter::version()
{
    return version(BundleInfo::shortVersion());
}

QString AboutFooter::version(const std::optional<QString>& shortVersion)
{
    // Only an absent value becomes "1.0"; an empty string is passed through.
    return shortVersion.value_or(QStringLiteral("1.0"));
}
