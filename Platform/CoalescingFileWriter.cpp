#include "Platform/CoalescingFileWriter.h"

CoalescingFileWriter::CoalescingFileWriter(QString path, Report report, std::optional<unsigned> permissions)
    : m_path(std::move(path)), m_report(std::move(report)), m_permissions(permissions)
{
    m_thread.setMaxThreadCount(1);
}

CoalescingFileWriter::~CoalescingFileWriter() { flush(); }

void CoalescingFileWriter::schedule(Contents contents, std::function<void()> afterWrite)
{
    std::lock_guard lock(m_mutex);
    m_next = std::move(contents);
    if (afterWrite)
        m_afterNext.push_back(std::move(afterWrite));
    if (m_running)
        return; // the running drain picks it up
    m_running = true;
    m_thread.start([this] { drain(); });
}

void CoalescingFileWriter::drain()
{
    for (;;) {
        Contents contents;
        std::vector<std::function<void()>> after;
        {
            std::lock_guard lock(m_mutex);
            if (!m_next) {
                m_running = false;
                m_idle.notify_all();
                return;
            }
            contents = std::move(*m_next);
            m_next.reset();
            after.swap(m_afterNext);
        }
        if (const std::optional<QByteArray> data = contents()) {
            const AtomicFileWriter::Result result = AtomicFileWriter::replace(m_path, *data, m_permissions);
            if (m_report)
                m_report(result);
        }
        for (const std::function<void()>& work : after)
            work();
    }
}

void CoalescingFileWriter::flush()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_running; });
}
