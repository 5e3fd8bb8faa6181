/*
 * Routes spdlog's default logger into this log: forward_spdlog installs a logger named "lib" whose
 * one sink converts each message's level and passes the logger name as the target and the payload
 * as the message to write.
 */
#include "log/spdlog_bridge.hpp"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <mutex>

#include "log/log.hpp"

namespace velk::log {
namespace {

class ForwardingSink : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    Level level;
    switch (msg.level) {
      case spdlog::level::trace: level = Level::Trace; break;
      case spdlog::level::debug: level = Level::Debug; break;
      case spdlog::level::info: level = Level::Info; break;
      case spdlog::level::warn: level = Level::Warn; break;
      // err, critical and any other value become Error.
      default: level = Level::Error; break;
    }
    // The installed logger is named "lib", so its lines carry target "lib" and a "lib=..."
    // directive selects them.
    std::string_view target(msg.logger_name.data(), msg.logger_name.size());
    write(level, target, std::string_view(msg.payload.data(), msg.payload.size()));
  }
  void flush_() override {}
};

}  // namespace

void forward_spdlog() {
  auto logger = std::make_shared<spdlog::logger>("lib", std::make_shared<ForwardingSink>());
  logger->set_level(spdlog::level::trace);  // the stream's filter decides
  spdlog::set_default_logger(std::move(logger));
}

}  // namespace velk::log
