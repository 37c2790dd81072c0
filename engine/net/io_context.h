#pragma once
// For net/*.cpp only: the process's one io_context, which network.cpp owns and polls. Callers
// outside net/ go through network.h and never see Asio.
namespace boost::asio {
class io_context;
}

namespace engine::net {

boost::asio::io_context& io_context();

}  // namespace engine::net
