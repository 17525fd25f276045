#include "grabber/grabberjobs.h"

namespace ornivex::grabber {

GrabberJobs::GrabberJobs(LinkSink& sink, QObject* parent) : QObject(parent), m_sink(sink) {
    setObjectName(QStringLiteral("GrabberJobs"));
}

GrabberJobs::~GrabberJobs() {
    // Changes the threads post meanwhile are dropped with this object's pending events.
    m_threads.stopAll();
}

} // namespace ornivex::grabber
