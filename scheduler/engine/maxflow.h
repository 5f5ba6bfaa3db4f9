#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

namespace kelvora {

// Maximum flow on a small graph (Dinic), for the questions how many of a
// teacher's, a class's or a venue's lessons the rules leave room for, and,
// through the minimum cut, which lessons and slots are short.
class MaxFlow {
 public:
  int addNode() {
    adjacent_.emplace_back();
    return static_cast<int>(adjacent_.size()) - 1;
  }
  // Returns the edge's number, for capacity() and flowOn().
  int addEdge(int from, int to, int capacity) {
    const int e = static_cast<int>(edges_.size());
    adjacent_[static_cast<std::size_t>(from)].push_back(e);
    edges_.push_back({to, capacity, capacity});
    adjacent_[static_cast<std::size_t>(to)].push_back(e + 1);
    edges_.push_back({from, 0, 0});
    return e;
  }
  int run(int source, int sink) {
    int flow = 0;
    while (levels(source, sink)) {
      next_.assign(adjacent_.size(), 0);
      while (const int pushed = push(source, sink, std::numeric_limits<int>::max())) flow += pushed;
    }
    return flow;
  }
  // After run(): whether the node lies on the source's side of a minimum cut.
  bool sourceSide(int node) const { return level_[static_cast<std::size_t>(node)] >= 0; }
  int nodeCount() const { return static_cast<int>(adjacent_.size()); }

 private:
  struct Edge {
    int to;
    int capacity;  // what is left
    int initial;
  };

  bool levels(int source, int sink) {
    level_.assign(adjacent_.size(), -1);
    std::vector<int> queue{source};
    level_[static_cast<std::size_t>(source)] = 0;
    for (std::size_t i = 0; i < queue.size(); ++i)
      for (const int e : adjacent_[static_cast<std::size_t>(queue[i])]) {
        const Edge& edge = edges_[static_cast<std::size_t>(e)];
        if (edge.capacity > 0 && level_[static_cast<std::size_t>(edge.to)] < 0) {
          level_[static_cast<std::size_t>(edge.to)] = level_[static_cast<std::size_t>(queue[i])] + 1;
          queue.push_back(edge.to);
        }
      }
    return level_[static_cast<std::size_t>(sink)] >= 0;
  }
  int push(int node, int sink, int limit) {
    if (node == sink) return limit;
    const auto n = static_cast<std::size_t>(node);
    for (int& i = next_[n]; i < static_cast<int>(adjacent_[n].size()); ++i) {
      const int e = adjacent_[n][static_cast<std::size_t>(i)];
      Edge& edge = edges_[static_cast<std::size_t>(e)];
      if (edge.capacity <= 0 || level_[static_cast<std::size_t>(edge.to)] != level_[n] + 1) continue;
      if (const int pushed = push(edge.to, sink, std::min(limit, edge.capacity))) {
        edge.capacity -= pushed;
        edges_[static_cast<std::size_t>(e ^ 1)].capacity += pushed;
        return pushed;
      }
    }
    return 0;
  }

  std::vector<Edge> edges_;
  std::vector<std::vector<int>> adjacent_;
  std::vector<int> level_;
  std::vector<int> next_;
};

}  // namespace kelvora
