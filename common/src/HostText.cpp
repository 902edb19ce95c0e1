// Placeholder until the host text owner lands.
