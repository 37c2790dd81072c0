// Asio, its TLS layer and Beast, compiled once for the whole program. Every unit that uses them
// is built with this target's public definitions (separate compilation), so it instantiates
// only the templates it uses and links the libraries' own code from here.
#include <boost/asio/impl/src.hpp>
#include <boost/asio/ssl/impl/src.hpp>
#include <boost/beast/src.hpp>
