#pragma once

#include "Editor/Window/EditorImageInfo.h"

#include <QObject>

#include <functional>
#include <optional>

class EditorViewModel;

// The record of the image-information popover, made afresh at each opening. An edit without
// a file gets its size estimated in the background by encoding the base image as a new save
// would; only the estimate of the latest opening is kept.
class EditorInfoLoader : public QObject {
    Q_OBJECT
public:
    // The byte count of the image as a new file (0: encoding failed). Called off the main thread.
    using Estimator = std::function<qint64(const QImage& image)>;

    explicit EditorInfoLoader(QObject* parent = nullptr);

    const std::optional<EditorImageInfo>& info() const { return m_info; }
    int generation() const { return m_generation; }

    void refresh(const EditorViewModel& model);

    // Tests hold the estimate back; the default encodes in the resolved format and quality.
    void setEstimator(Estimator estimator) { m_estimator = std::move(estimator); }
    static qint64 encodedSize(const QImage& image);

signals:
    void infoChanged();

private:
    std::optional<EditorImageInfo> m_info;
    int m_generation = 0;
    Estimator m_estimator;
};
