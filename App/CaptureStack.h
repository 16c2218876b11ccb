#pragma once

#include <QObject>

#include <memory>

class CaptureCoordinator;
class FirstRunWindowsInterface;
struct CardEnvironment;

// Builds the capture coordinator with everything it talks to. Parts of the product that are
// not built yet are stand-ins here, replaced one by one as they arrive.
class CaptureStack : public QObject {
    Q_OBJECT
public:
    explicit CaptureStack(QObject* parent = nullptr);
    ~CaptureStack() override;

    CaptureCoordinator& coordinator() const { return *m_coordinator; }
    FirstRunWindowsInterface& firstRunWindows() const;

    // Builds ahead of time what the first capture would otherwise wait for.
    void prewarm();

private:
    CardEnvironment cardEnvironment();

    struct Parts;
    std::unique_ptr<Parts> m_parts;
    std::unique_ptr<CaptureCoordinator> m_coordinator; // after m_parts: destroyed before them
};
