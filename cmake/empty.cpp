// Placeholder translation unit for libraries whose areas add sources later.
