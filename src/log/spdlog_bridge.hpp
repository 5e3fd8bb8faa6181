#pragma once
// Code that logs through spdlog's default logger writes into the one log
// stream: its logger name becomes the target, its level the level.
namespace velk::log {

void forward_spdlog();

}  // namespace velk::log
