// Component part of the demo: pictures round-tripped through the image codec
// component's dispatcher, as a host compresses and decompresses them.
#ifndef VOG_TOOLS_DEMO_COMPONENT_H
#define VOG_TOOLS_DEMO_COMPONENT_H

namespace vogdemo {

// vog_demo component [--size WIDTHxHEIGHT] [--frames N]
int RunComponent(int argc, char** argv);

}  // namespace vogdemo

#endif
